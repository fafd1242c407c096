// A dialog held in memory: the facility of the replay driver and the tests.
// The user's actions are calls that change a control as a user would and run
// its handler.
#pragma once

#include <iosfwd>
#include <vector>

#include "dialog.h"
#include "dialog_template.h"

namespace tesmira {

class MemoryDialog : public Dialog {
 public:
  explicit MemoryDialog(const DialogTemplate& dialogTemplate);

  void setHandler(int id, ControlHandler handler) override;
  std::string text(int id) const override;
  void setText(int id, std::string_view text) override;
  bool isSelected(int id) const override;
  void setSelected(int id, bool selected) override;
  void setEnabled(int id, bool enabled) override;
  void setUpDownRange(int id, int lowest, int highest) override;
  void setUpDownPosition(int id, int position) override;

  // Calls the user until the dialog is ended; without a user it ends at once.
  int run() override;
  using User = std::function<void(MemoryDialog&)>;
  void setUser(User user) { user_ = std::move(user); }
  bool ended() const { return ended_; }
  void end(int result) {
    ended_ = true;
    result_ = result;
  }

  // The user's actions. Each returns false when the dialog has no control of
  // that kind with that id; a disabled control ignores the action.
  bool typeText(int id, std::string_view text);  // replaces the whole text
  bool click(int id);                            // a radio button
  bool press(int id);                            // a push button
  bool spin(int delta);                          // an arrow of the up-down control

  bool isEnabled(int id) const;
  // One line per edit field and radio button, in template order:
  // `ID E "TEXT"` / `ID D "TEXT"`, `ID E 1` / `ID D 0` (enabled or disabled,
  // selected or not).
  void show(std::ostream& out) const;

 private:
  struct Control {
    ControlKind kind = ControlKind::Label;
    int id = kNoId;
    std::string text;
    bool enabled = true;
    bool selected = false;
    int group = 0;  // radio buttons: which group
    int buddy = -1;  // up-down controls: index of the attached control
    bool writesPosition = false;
    int lowest = 0, highest = 100, position = 0;
    ControlHandler handler;
  };

  Control* find(int id);
  const Control* find(int id) const;
  Control* find(int id, ControlKind kind);
  void userChanged(const Control& control);

  std::vector<Control> controls_;
  User user_;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace tesmira
