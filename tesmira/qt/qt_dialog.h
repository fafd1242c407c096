// The dialog facility on Qt 6 Widgets: dialog 101 as a real window.
#pragma once

#include <map>
#include <memory>

#include <QString>

#include "dialog.h"
#include "dialog_template.h"

class QDialog;
class QLineEdit;
class QWidget;

namespace tesmira {

class QtDialog : public Dialog {
 public:
  ~QtDialog() override;

  void setHandler(int id, ControlHandler handler) override;
  std::string text(int id) const override;
  void setText(int id, std::string_view text) override;
  bool isSelected(int id) const override;
  void setSelected(int id, bool selected) override;
  void setEnabled(int id, bool enabled) override;
  void setUpDownRange(int id, int lowest, int highest) override;
  void setUpDownPosition(int id, int position) override;
  int run() override;

  // The window and the widget of a control, for looking at them.
  QDialog* window() const { return window_.get(); }
  QWidget* control(int id) const;

 private:
  friend std::unique_ptr<QtDialog> buildQtDialog(const DialogTemplate& dialogTemplate);
  QtDialog();
  bool buildControls(const DialogTemplate& dialogTemplate, double unitX, double unitY);
  bool addControl(const ControlTemplate& t, double unitX, double unitY);
  QWidget* makePushButton(const ControlTemplate& t);
  QWidget* makeEditField(const ControlTemplate& t);
  QWidget* makeRadioButton(const ControlTemplate& t);
  bool addUpDown(const ControlTemplate& t, double unitX, double unitY);
  void userChanged(int id);
  void userTyped(int id);
  void editingEnded(int id);
  void showText(int id, const QString& text);
  void step(int upDownId, int delta);

  struct UpDown {
    QLineEdit* field = nullptr;
    int fieldId = kNoId;
    bool writesPosition = false;
    int lowest = 0, highest = 100, position = 0;
  };

  std::unique_ptr<QDialog> window_;
  std::map<int, QWidget*> controls_;
  std::map<int, ControlHandler> handlers_;
  std::map<int, UpDown> upDowns_;
  QWidget* lastControl_ = nullptr;  // the one an up-down control attaches to
  int lastControlId_ = kNoId;
  // The edit field whose keystroke is being handled, and the display form its
  // handler gave it, shown only when its editing ends.
  int typingId_ = kNoId;
  int pendingId_ = kNoId;
  QString pendingText_;
};

// Builds the window from a template; null when a control cannot be made
// (an up-down control with no edit field to attach to).
std::unique_ptr<QtDialog> buildQtDialog(const DialogTemplate& dialogTemplate);

}  // namespace tesmira
