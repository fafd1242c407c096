// The in-memory dialog facility.
#include "memory_dialog.h"

#include <ostream>

#include "up_down.h"

namespace tesmira {

// Keeps the dialog as a list of controls in template order and plays both the program's side and
// the user's. A user action finds its control, changes it, and then runs the handler, which may
// call the setters in turn; the setters themselves start no handler. Radio groups and buddies are
// worked out once, from the order of the template, and a buddy is kept as an index into the list.
MemoryDialog::MemoryDialog(const DialogTemplate& dialogTemplate) {
  int group = 0;
  for (const ControlTemplate& t : dialogTemplate.controls) {
    Control control;
    control.kind = t.kind;
    control.id = t.id;
    control.text = t.text;
    if (t.kind == ControlKind::RadioButton) {
      // A group runs on to the next radio button with the group style, whatever other controls lie
      // between. The first radio button opens group 1 even without the style.
      if (hasStyle(t.styles, "group") || group == 0) ++group;
      control.group = group;
    }
    if (t.kind == ControlKind::UpDown) {
      // The buddy is the control just before this one, which is not yet in the list: for the third
      // control the size is 2 and the index 1.
      if (hasStyle(t.styles, "autobuddy") && !controls_.empty())
        control.buddy = static_cast<int>(controls_.size()) - 1;
      control.writesPosition = hasStyle(t.styles, "setbuddyint");
    }
    controls_.push_back(std::move(control));
  }
}

MemoryDialog::Control* MemoryDialog::find(int id) {
  // With duplicate ids the first control wins, and kNoId matches nothing, so unnamed controls
  // cannot be reached.
  for (Control& c : controls_)
    if (c.id == id && id != kNoId) return &c;
  return nullptr;
}

const MemoryDialog::Control* MemoryDialog::find(int id) const {
  return const_cast<MemoryDialog*>(this)->find(id);
}

MemoryDialog::Control* MemoryDialog::find(int id, ControlKind kind) {
  Control* c = find(id);
  return c && c->kind == kind ? c : nullptr;
}

void MemoryDialog::setHandler(int id, ControlHandler handler) {
  if (Control* c = find(id)) c->handler = std::move(handler);
}

std::string MemoryDialog::text(int id) const {
  const Control* c = find(id);
  return c ? c->text.substr(0, kMaxFieldText) : std::string();
}

void MemoryDialog::setText(int id, std::string_view text) {
  if (Control* c = find(id)) c->text = text;
}

bool MemoryDialog::isSelected(int id) const {
  const Control* c = find(id);
  return c && c->selected;
}

void MemoryDialog::setSelected(int id, bool selected) {
  // Leaves the rest of the group alone, unlike click, so the caller must clear the other buttons.
  if (Control* c = find(id, ControlKind::RadioButton)) c->selected = selected;
}

void MemoryDialog::setEnabled(int id, bool enabled) {
  if (Control* c = find(id)) c->enabled = enabled;
}

bool MemoryDialog::isEnabled(int id) const {
  const Control* c = find(id);
  return c && c->enabled;
}

void MemoryDialog::setUpDownRange(int id, int lowest, int highest) {
  if (Control* c = find(id, ControlKind::UpDown)) {
    c->lowest = lowest;
    c->highest = highest;
  }
}

void MemoryDialog::setUpDownPosition(int id, int position) {
  Control* c = find(id, ControlKind::UpDown);
  if (!c) return;
  c->position = position;
  if (c->writesPosition && c->buddy >= 0) controls_[static_cast<std::size_t>(c->buddy)].text = std::to_string(position);
}

// Once the dialog has ended, a further call returns the same result at once, since ended_ is not
// set back.
int MemoryDialog::run() {
  while (!ended_ && user_) user_(*this);
  return result_;
}

void MemoryDialog::userChanged(const Control& control) {
  // A copy: the handler may replace handlers while it runs.
  if (ControlHandler handler = control.handler) handler(control.id);
}

bool MemoryDialog::typeText(int id, std::string_view text) {
  Control* c = find(id, ControlKind::EditField);
  if (!c) return false;
  if (!c->enabled) return true;
  // Stored before the handler runs, because handlers read the field back through text().
  c->text = text;
  userChanged(*c);
  return true;
}

bool MemoryDialog::click(int id) {
  Control* c = find(id, ControlKind::RadioButton);
  if (!c) return false;
  if (!c->enabled) return true;
  // The whole group is settled before the handler runs, since typeClicked and orderClicked ask
  // isSelected.
  for (Control& other : controls_)
    if (other.kind == ControlKind::RadioButton && other.group == c->group) other.selected = &other == c;
  userChanged(*c);
  return true;
}

bool MemoryDialog::press(int id) {
  Control* c = find(id, ControlKind::PushButton);
  if (!c) return false;
  if (!c->enabled) return true;
  if (c->handler) {
    userChanged(*c);
  } else {
    // Exit has no handler, so pressing it ends the dialog with its id, 8, as the result of run.
    end(id);
  }
  return true;
}

bool MemoryDialog::spin(int delta) {
  for (Control& c : controls_) {
    // The first up-down control with a buddy takes the step; later ones are not reached.
    if (c.kind != ControlKind::UpDown || c.buddy < 0) continue;
    if (!c.enabled) return true;
    Control& field = controls_[static_cast<std::size_t>(c.buddy)];
    c.position = steppedPosition(field.text, c.position, delta, c.lowest, c.highest);
    // Written even without the setbuddyint style, which matters only to setUpDownPosition.
    field.text = std::to_string(c.position);
    userChanged(field);  // a change through the arrows is the user's
    return true;
  }
  return false;
}

void MemoryDialog::show(std::ostream& out) const {
  for (const Control& c : controls_) {
    const char state = c.enabled ? 'E' : 'D';
    if (c.kind == ControlKind::EditField)
      out << c.id << ' ' << state << " \"" << c.text << "\"\n";
    else if (c.kind == ControlKind::RadioButton)
      out << c.id << ' ' << state << ' ' << (c.selected ? 1 : 0) << '\n';
  }
}

}  // namespace tesmira
