// The real window: dialog 101 built by the Qt facility from the template,
// driven by key and mouse events, checked field by field against the same
// actions on the in-memory dialog.
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "calculator.h"
#include "control_ids.h"
#include "memory_dialog.h"
#include "qt_dialog.h"

namespace tesmira {
namespace {

DialogTemplate calculatorTemplate() { return *parseDialogTemplate(calculatorTemplateText(), kCalculatorDialog); }

class Window : public testing::Test {
 protected:
  Window() : window(buildQtDialog(calculatorTemplate())), memory(calculatorTemplate()) {
    startCalculator(*window, windowState);
    startCalculator(memory, memoryState);
    window->window()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window->window()));
  }

  QLineEdit* field(int id) { return qobject_cast<QLineEdit*>(window->control(id)); }

  // Types into a field as a user does: select all, then the keys one by one.
  void retype(int id, const char* keys) {
    QLineEdit* edit = field(id);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, keys);
  }

  // The window's fields and buttons in the replay driver's `show` form.
  std::string shown() {
    std::ostringstream out;
    for (const ControlTemplate& c : calculatorTemplate().controls) {
      QWidget* widget = window->control(c.id);
      const char state = widget && widget->isEnabled() ? 'E' : 'D';
      if (c.kind == ControlKind::EditField)
        out << c.id << ' ' << state << " \"" << field(c.id)->text().toStdString() << "\"\n";
      else if (c.kind == ControlKind::RadioButton)
        out << c.id << ' ' << state << ' ' << (window->isSelected(c.id) ? 1 : 0) << '\n';
    }
    return out.str();
  }

  std::string memoryShown() {
    std::ostringstream out;
    memory.show(out);
    return out.str();
  }

  // The handlers refer to the states, which therefore outlive the dialogs.
  CalculatorState windowState, memoryState;
  std::unique_ptr<QtDialog> window;
  MemoryDialog memory;
};

TEST_F(Window, IsBuiltFromTheTemplate) {
  QDialog* dialog = window->window();
  EXPECT_EQ(dialog->windowTitle(), "Tesmira v5.1");
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());  // a fixed-size window
  // The font the template asks for; which font the system matches to it, and
  // at what size, depends on the fonts installed.
  EXPECT_EQ(dialog->font().family(), "MS Sans Serif");
  EXPECT_EQ(dialog->font().pointSize(), 8);
  for (const ControlTemplate& c : calculatorTemplate().controls) {
    if (c.id == kNoId) continue;
    QWidget* widget = window->control(c.id);
    ASSERT_NE(widget, nullptr) << c.id;
    switch (c.kind) {
      case ControlKind::PushButton: EXPECT_TRUE(qobject_cast<QPushButton*>(widget)) << c.id; break;
      case ControlKind::Label: EXPECT_TRUE(qobject_cast<QLabel*>(widget)) << c.id; break;
      case ControlKind::EditField: EXPECT_TRUE(qobject_cast<QLineEdit*>(widget)) << c.id; break;
      case ControlKind::GroupBox: EXPECT_TRUE(qobject_cast<QGroupBox*>(widget)) << c.id; break;
      case ControlKind::RadioButton: EXPECT_TRUE(qobject_cast<QRadioButton*>(widget)) << c.id; break;
      case ControlKind::UpDown: EXPECT_EQ(widget->findChildren<QToolButton*>().size(), 2) << c.id; break;
    }
  }
  // The up-down arrows stand at the right edge of the precision field.
  EXPECT_EQ(window->control(kPrecisionUpDown)->geometry().left(), field(kPrecisionField)->geometry().right() + 1);
}

TEST_F(Window, StartsWithTheInitialValuesAndTheImpliedFieldGrayed) {
  EXPECT_EQ(shown(), memoryShown());
  EXPECT_EQ(field(kPressureField)->text(), "0.0");
  EXPECT_EQ(field(kVolumeField)->text(), "10.0000");
  EXPECT_EQ(field(kKppField)->text(), "-0.0389");
  EXPECT_FALSE(field(kKppField)->isEnabled());
  EXPECT_TRUE(field(kKpField)->isEnabled());
  EXPECT_EQ(field(kPrecisionField)->text(), "7");
}

// The window with the field being typed in shown as typed, for comparing
// with the in-memory dialog, which rewrites it at once.
std::string withText(std::string shownFields, int id, const std::string& text) {
  const std::string start = std::to_string(id) + " E \"";
  const std::size_t at = shownFields.find(start) + start.size();
  return shownFields.replace(at, shownFields.find('"', at) - at, text);
}

// Every key recalculates the other fields from the text as typed, and the
// field being typed in keeps that text until its editing ends: Return, or
// the focus leaving it. Then it shows its display form, the cursor where it
// was.
TEST_F(Window, ATypedVolumeIsRewrittenWhenItsEditingEnds) {
  retype(kVolumeField, "9");
  memory.typeText(kVolumeField, "9");
  EXPECT_EQ(field(kVolumeField)->text(), "9");
  EXPECT_EQ(shown(), withText(memoryShown(), kVolumeField, "9"));
  QString pressureOf99;
  for (const char* typed : {"99", "99.", "99.5"}) {
    QTest::keyClick(field(kVolumeField), typed[std::strlen(typed) - 1]);
    memory.typeText(kVolumeField, typed);
    EXPECT_EQ(field(kVolumeField)->text(), typed);
    EXPECT_EQ(shown(), withText(memoryShown(), kVolumeField, typed)) << typed;
    if (std::strcmp(typed, "99") == 0) pressureOf99 = field(kPressureField)->text();
  }
  // The pressure is that of V = 99.5, not of 99.
  EXPECT_EQ(field(kPressureField)->text().toStdString(), memory.text(kPressureField));
  EXPECT_NE(field(kPressureField)->text(), pressureOf99);
  QTest::keyClick(field(kVolumeField), Qt::Key_Return);
  EXPECT_EQ(field(kVolumeField)->text(), "99.5000");
  EXPECT_EQ(field(kVolumeField)->cursorPosition(), 4);  // after the 5
  EXPECT_EQ(shown(), memoryShown());
  // V/Vo, typed and then left for the Pressure field.
  retype(kVolumeRatioField, "0.9");
  memory.typeText(kVolumeRatioField, "0.9");
  EXPECT_EQ(shown(), withText(memoryShown(), kVolumeRatioField, "0.9"));
  field(kPressureField)->setFocus();
  EXPECT_EQ(field(kVolumeRatioField)->text(), "0.90000");
  EXPECT_EQ(shown(), memoryShown());
}

// A typed pressure stays as typed, also when its editing ends.
TEST_F(Window, ATypedPressureKeepsItsText) {
  retype(kPressureField, "12");
  memory.typeText(kPressureField, "1");
  memory.typeText(kPressureField, "12");
  QTest::keyClick(field(kPressureField), Qt::Key_Return);
  EXPECT_EQ(field(kPressureField)->text(), "12");
  EXPECT_EQ(shown(), memoryShown());
}

TEST_F(Window, MurnaghanGraysTheOrdersStrainAndKpp) {
  QTest::mouseClick(window->control(kMurnaghanButton), Qt::LeftButton);
  memory.click(kMurnaghanButton);
  EXPECT_TRUE(window->isSelected(kMurnaghanButton));
  for (int id : {kOrder2Button, kOrder4Button, kStrainField, kNormalisedPressureField, kKppField})
    EXPECT_FALSE(window->control(id)->isEnabled()) << id;
  EXPECT_EQ(shown(), memoryShown());
  // A disabled order button takes no click.
  QTest::mouseClick(window->control(kOrder2Button), Qt::LeftButton);
  EXPECT_TRUE(window->isSelected(kOrder3Button));
}

TEST_F(Window, UpDownArrowsAndArrowKeysStepThePrecision) {
  const auto arrows = window->control(kPrecisionUpDown)->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
  QTest::mouseClick(up, Qt::LeftButton);
  QTest::mouseClick(up, Qt::LeftButton);  // held at 8
  memory.spin(+1);
  memory.spin(+1);
  EXPECT_EQ(field(kPrecisionField)->text(), "8");
  EXPECT_EQ(shown(), memoryShown());
  QTest::keyClick(field(kPrecisionField), Qt::Key_Down);
  memory.spin(-1);
  EXPECT_EQ(field(kPrecisionField)->text(), "7");
  EXPECT_EQ(shown(), memoryShown());
}

TEST_F(Window, ThePrecisionFieldTakesDigitsOnly) {
  retype(kPrecisionField, "x3");
  memory.typeText(kPrecisionField, "3");
  EXPECT_EQ(field(kPrecisionField)->text(), "3");
  EXPECT_EQ(shown(), memoryShown());
}

TEST_F(Window, ExitEndsTheDialogWithItsId) {
  QTimer::singleShot(0, [this] { QTest::mouseClick(window->control(kExitButton), Qt::LeftButton); });
  EXPECT_EQ(window->run(), kExitButton);
}

TEST_F(Window, EscapeEndsTheDialog) {
  QTimer::singleShot(0, [this] { QTest::keyClick(window->window(), Qt::Key_Escape); });
  window->run();
  EXPECT_FALSE(window->window()->isVisible());
}

TEST_F(Window, LeavesAPictureOfTheDialog) {
  retype(kVolumeField, "9");
  QTest::keyClick(field(kVolumeField), Qt::Key_Return);
  const QImage picture = window->window()->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(TESMIRA_PICTURE_PATH));
}

}  // namespace
}  // namespace tesmira

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
