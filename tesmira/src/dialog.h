// The dialog facility the calculator runs on: a dialog built from a template,
// whose controls are addressed by id.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tesmira {

// Runs when the user changes an edit field's text (after every change, each
// keystroke included) or clicks a button; it receives the control's id.
using ControlHandler = std::function<void(int id)>;

// The longest text that reading a field returns.
inline constexpr std::size_t kMaxFieldText = 256;

// What the calculator may do with a dialog. Changes made through these
// operations are the program's own and run no handler. Operations on an id
// that the dialog does not have do nothing (reads give an empty text, false).
class Dialog {
 public:
  virtual ~Dialog() = default;

  virtual void setHandler(int id, ControlHandler handler) = 0;

  // The field's text, at most kMaxFieldText characters of it.
  virtual std::string text(int id) const = 0;
  virtual void setText(int id, std::string_view text) = 0;

  virtual bool isSelected(int id) const = 0;
  virtual void setSelected(int id, bool selected) = 0;

  virtual void setEnabled(int id, bool enabled) = 0;

  // The up-down control's range and position; an up-down control that writes
  // its position into its field does so when the position is set.
  virtual void setUpDownRange(int id, int lowest, int highest) = 0;
  virtual void setUpDownPosition(int id, int position) = 0;

  // Runs the dialog until it is ended and returns its result: the id of a
  // push button without a handler of its own that the user pressed.
  virtual int run() = 0;
};

}  // namespace tesmira
