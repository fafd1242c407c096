// The Qt dialog facility: widgets placed by the template's dialog units,
// user edits and clicks passed to the calculator's handlers.
#include "qt_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "up_down.h"

namespace tesmira {

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Dialog units to pixels: x in quarters of the font's average character
// width, y in eighths of its character height.
int toPixels(int units, double unit) { return static_cast<int>(std::lround(units * unit)); }

QRect toPixels(const ControlTemplate& t, double unitX, double unitY) {
  return QRect(toPixels(t.x, unitX), toPixels(t.y, unitY), toPixels(t.width, unitX), toPixels(t.height, unitY));
}

// The dialog font: the named face at its size, or the nearest sans face.
QFont dialogFont(const DialogTemplate& t) {
  QFont font(toQString(t.fontName));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(t.fontPoints);
  return font;
}

// A title bar with the caption, the system menu with its close box, and a
// minimise box, as the template's styles ask.
Qt::WindowFlags windowFlags(const std::vector<std::string>& styles) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (hasStyle(styles, "caption")) flags |= Qt::WindowTitleHint;
  if (hasStyle(styles, "sysmenu")) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (hasStyle(styles, "minimizebox")) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

// The up and down arrow keys step an up-down control from its field.
class ArrowKeys : public QObject {
 public:
  ArrowKeys(QObject* parent, std::function<void(int)> step) : QObject(parent), step_(std::move(step)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        step_(key == Qt::Key_Up ? +1 : -1);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int)> step_;
};

QLabel* makeLabel(const ControlTemplate& t, QWidget* parent) {
  auto* label = new QLabel(toQString(t.text), parent);
  Qt::Alignment alignment = hasStyle(t.styles, "center") ? Qt::AlignHCenter : Qt::AlignLeft;
  alignment |= hasStyle(t.styles, "vcenter") ? Qt::AlignVCenter : Qt::AlignTop;
  label->setAlignment(alignment);
  if (hasStyle(t.styles, "sunken")) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAutoFillBackground(false);
  return label;
}

}  // namespace

QtDialog::QtDialog() : window_(std::make_unique<QDialog>()) {}

QtDialog::~QtDialog() = default;

QWidget* QtDialog::control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void QtDialog::userChanged(int id) {
  const auto it = handlers_.find(id);
  if (it == handlers_.end()) return;
  const ControlHandler handler = it->second;  // a copy: it may replace handlers
  handler(id);
}

// A keystroke in an edit field recalculates at once, but the field keeps the
// text as typed: what its handler writes into it waits for the end of its
// editing, so that typing goes on from what the user sees.
void QtDialog::userTyped(int id) {
  if (pendingId_ == id) pendingId_ = kNoId;
  typingId_ = id;
  userChanged(id);
  typingId_ = kNoId;
}

// Return, or the focus leaving the field: the field shows its display form.
void QtDialog::editingEnded(int id) {
  if (pendingId_ != id) return;
  pendingId_ = kNoId;
  showText(id, pendingText_);
}

QWidget* QtDialog::makePushButton(const ControlTemplate& t) {
  QDialog* window = window_.get();
  auto* button = new QPushButton(toQString(t.text), window);
  button->setAutoDefault(false);  // Enter in a field does not press it
  const int id = t.id;
  // A push button without a handler of its own ends the dialog with its id.
  QObject::connect(button, &QPushButton::clicked, window, [this, id, window] {
    if (handlers_.count(id)) userChanged(id);
    else window->done(id);
  });
  return button;
}

QWidget* QtDialog::makeEditField(const ControlTemplate& t) {
  auto* edit = new QLineEdit(window_.get());
  if (hasStyle(t.styles, "number"))
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  const int id = t.id;
  // textEdited comes from the user's edits only, never from setText.
  QObject::connect(edit, &QLineEdit::textEdited, window_.get(), [this, id] { userTyped(id); });
  QObject::connect(edit, &QLineEdit::editingFinished, window_.get(), [this, id] { editingEnded(id); });
  return edit;
}

QWidget* QtDialog::makeRadioButton(const ControlTemplate& t) {
  auto* button = new QRadioButton(toQString(t.text), window_.get());
  const int id = t.id;
  QObject::connect(button, &QRadioButton::clicked, window_.get(), [this, id] { userChanged(id); });
  return button;
}

bool QtDialog::addControl(const ControlTemplate& t, double unitX, double unitY) {
  QWidget* widget = nullptr;
  switch (t.kind) {
    case ControlKind::PushButton: widget = makePushButton(t); break;
    case ControlKind::Label: widget = makeLabel(t, window_.get()); break;
    case ControlKind::EditField: widget = makeEditField(t); break;
    case ControlKind::RadioButton: widget = makeRadioButton(t); break;
    case ControlKind::GroupBox:
      widget = new QGroupBox(toQString(t.text), window_.get());
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
      break;
    case ControlKind::UpDown: return addUpDown(t, unitX, unitY);
  }
  widget->setGeometry(toPixels(t, unitX, unitY));
  // A left-aligned label is not cut short where this font is wider than the
  // template's.
  if (t.kind == ControlKind::Label && !hasStyle(t.styles, "center"))
    widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
  widget->setFocusPolicy(hasStyle(t.styles, "tabstop") ? Qt::StrongFocus
                         : t.kind == ControlKind::RadioButton ? Qt::ClickFocus : Qt::NoFocus);
  if (t.id != kNoId) controls_[t.id] = widget;
  lastControl_ = widget;
  lastControlId_ = t.id;
  return true;
}

// Two arrow buttons at the right edge of the field before it in the
// template, which gives up their width.
bool QtDialog::addUpDown(const ControlTemplate& t, double unitX, double unitY) {
  auto* field = hasStyle(t.styles, "autobuddy") ? qobject_cast<QLineEdit*>(lastControl_) : nullptr;
  if (!field) return false;
  const int id = t.id;
  auto* arrows = new QWidget(window_.get());
  QRect place = toPixels(t, unitX, unitY);
  if (hasStyle(t.styles, "alignright")) {
    QRect fieldPlace = field->geometry();
    place = QRect(fieldPlace.right() + 1 - place.width(), fieldPlace.top(), place.width(), fieldPlace.height());
    fieldPlace.setWidth(fieldPlace.width() - place.width());
    field->setGeometry(fieldPlace);
  }
  arrows->setGeometry(place);
  auto* column = new QVBoxLayout(arrows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (const Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
    auto* button = new QToolButton(arrows);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, window_.get(),
                     [this, id, arrow] { step(id, arrow == Qt::UpArrow ? +1 : -1); });
  }
  if (hasStyle(t.styles, "arrowkeys"))
    field->installEventFilter(new ArrowKeys(field, [this, id](int delta) { step(id, delta); }));
  upDowns_[id] = UpDown{field, lastControlId_, hasStyle(t.styles, "setbuddyint")};
  if (id != kNoId) controls_[id] = arrows;
  return true;
}

// Controls in template order, which is also the tab order; radio buttons in
// groups, each begun by a button of style "group"; group boxes beneath the
// controls that they frame.
bool QtDialog::buildControls(const DialogTemplate& dialogTemplate, double unitX, double unitY) {
  QWidget* previousStop = nullptr;
  QButtonGroup* group = nullptr;
  for (const ControlTemplate& t : dialogTemplate.controls) {
    if (!addControl(t, unitX, unitY)) return false;
    if (t.kind == ControlKind::RadioButton) {
      if (!group || hasStyle(t.styles, "group")) group = new QButtonGroup(window_.get());
      group->addButton(static_cast<QRadioButton*>(lastControl_));
    }
    if (t.kind == ControlKind::GroupBox) lastControl_->lower();
    if (t.kind != ControlKind::UpDown && hasStyle(t.styles, "tabstop")) {
      if (previousStop) QWidget::setTabOrder(previousStop, lastControl_);
      previousStop = lastControl_;
    }
  }
  return true;
}

void QtDialog::step(int upDownId, int delta) {
  UpDown& u = upDowns_[upDownId];
  u.position = steppedPosition(u.field->text().toStdString(), u.position, delta, u.lowest, u.highest);
  u.field->setText(QString::number(u.position));
  userChanged(u.fieldId);  // a change through the arrows is the user's
}

void QtDialog::setHandler(int id, ControlHandler handler) { handlers_[id] = std::move(handler); }

std::string QtDialog::text(int id) const {
  QWidget* widget = control(id);
  std::string text;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text().toStdString();
  else if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text().toStdString();
  else if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text().toStdString();
  else if (auto* box = qobject_cast<QGroupBox*>(widget)) text = box->title().toStdString();
  return text.substr(0, std::min(text.size(), kMaxFieldText));
}

void QtDialog::setText(int id, std::string_view text) {
  if (id == typingId_) {
    pendingId_ = id;
    pendingText_ = toQString(text);
    return;
  }
  if (id == pendingId_) pendingId_ = kNoId;  // a later text replaces the waiting one
  showText(id, toQString(text));
}

void QtDialog::showText(int id, const QString& text) {
  QWidget* widget = control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // The cursor keeps its character position, so typing can go on.
    const int cursor = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(text);
  }
}

bool QtDialog::isSelected(int id) const {
  auto* button = qobject_cast<QRadioButton*>(control(id));
  return button && button->isChecked();
}

void QtDialog::setSelected(int id, bool selected) {
  auto* button = qobject_cast<QRadioButton*>(control(id));
  if (!button || button->isChecked() == selected) return;
  // An exclusive group keeps one button selected; the program may clear it.
  QButtonGroup* group = button->group();
  if (group) group->setExclusive(false);
  button->setChecked(selected);
  if (group) group->setExclusive(true);
}

void QtDialog::setEnabled(int id, bool enabled) {
  if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

void QtDialog::setUpDownRange(int id, int lowest, int highest) {
  const auto it = upDowns_.find(id);
  if (it == upDowns_.end()) return;
  it->second.lowest = lowest;
  it->second.highest = highest;
}

void QtDialog::setUpDownPosition(int id, int position) {
  const auto it = upDowns_.find(id);
  if (it == upDowns_.end()) return;
  it->second.position = position;
  if (it->second.writesPosition) it->second.field->setText(QString::number(position));
}

int QtDialog::run() { return window_->exec(); }

std::unique_ptr<QtDialog> buildQtDialog(const DialogTemplate& dialogTemplate) {
  std::unique_ptr<QtDialog> dialog(new QtDialog());
  QDialog* window = dialog->window();
  window->setWindowTitle(toQString(dialogTemplate.caption));
  window->setWindowFlags(windowFlags(dialogTemplate.styles));
  window->setFont(dialogFont(dialogTemplate));
  // The dialog's base units, as the average width of the letters and the
  // character height of its font.
  const QFontMetrics metrics(window->font());
  const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const double unitX = ((letters / 26 + 1) / 2) / 4.0;
  const double unitY = metrics.height() / 8.0;
  window->setFixedSize(toPixels(dialogTemplate.width, unitX), toPixels(dialogTemplate.height, unitY));
  return dialog->buildControls(dialogTemplate, unitX, unitY) ? std::move(dialog) : nullptr;
}

}  // namespace tesmira
