// The in-memory dialog facility, the up-down stepping rule and the program's
// failure to build its dialog.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator.h"
#include "control_ids.h"
#include "memory_dialog.h"
#include "up_down.h"

namespace tesmira {
namespace {

// Drives a MemoryDialog built from the calculator's template, with handlers that only record their
// calls in place of the calculator's own. The tests separate changes by the program (setText,
// setSelected, setUpDownPosition), which leave calls empty, from changes by the user (typeText,
// click, spin), which are recorded when the control is enabled. After them come a table test of
// steppedPosition and a test of runCalculator when no dialog can be had.
class MemoryDialogTest : public testing::Test {
 protected:
  MemoryDialogTest() : dialog(*parseDialogTemplate(calculatorTemplateText(), kCalculatorDialog)) {
    // Buttons that lose their selection are watched too, so a report from one of them would show
    // up in calls.
    for (int id : {kPressureField, kMurnaghanButton, kVinetButton, kOrder2Button, kOrder3Button, kPrecisionField})
      dialog.setHandler(id, [this](int changed) { calls.push_back(changed); });
  }
  MemoryDialog dialog;
  std::vector<int> calls;
};

TEST_F(MemoryDialogTest, ChangesByTheProgramRunNoHandler) {
  dialog.setText(kPressureField, "5");
  dialog.setSelected(kVinetButton, true);
  dialog.setUpDownPosition(kPrecisionUpDown, 4);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(dialog.text(kPressureField), "5");
  EXPECT_EQ(dialog.text(kPrecisionField), "4");  // the up-down control writes its position
}

TEST_F(MemoryDialogTest, TypingRunsTheFieldsHandlerOnceUnlessDisabled) {
  EXPECT_TRUE(dialog.typeText(kPressureField, "12"));
  EXPECT_EQ(calls, std::vector<int>{kPressureField});
  dialog.setEnabled(kPressureField, false);
  // The result is true although nothing changes: it tells that the id is an edit field, not that
  // the text was taken. The replay driver therefore reports no error for such a line.
  EXPECT_TRUE(dialog.typeText(kPressureField, "13"));
  EXPECT_EQ(dialog.text(kPressureField), "12");
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(dialog.typeText(kMurnaghanButton, "x"));  // not an edit field
}

TEST_F(MemoryDialogTest, ClickSelectsWithinItsGroupOnly) {
  // One button is selected in each of the two groups, so the click must clear Vinet and leave
  // order 3 alone.
  dialog.setSelected(kOrder3Button, true);
  dialog.setSelected(kVinetButton, true);
  EXPECT_TRUE(dialog.click(kMurnaghanButton));
  EXPECT_TRUE(dialog.isSelected(kMurnaghanButton));
  EXPECT_FALSE(dialog.isSelected(kVinetButton));
  EXPECT_TRUE(dialog.isSelected(kOrder3Button));
  dialog.setEnabled(kOrder2Button, false);
  // A disabled button also accepts the click without effect: the selection stays and no handler
  // runs.
  EXPECT_TRUE(dialog.click(kOrder2Button));
  EXPECT_FALSE(dialog.isSelected(kOrder2Button));
  EXPECT_EQ(calls, std::vector<int>{kMurnaghanButton});
  EXPECT_FALSE(dialog.click(kPressureField));  // not a radio button
}

TEST_F(MemoryDialogTest, ExitWithoutHandlerEndsTheRunWithItsId) {
  dialog.setUser([](MemoryDialog& d) { d.press(kExitButton); });
  EXPECT_EQ(dialog.run(), kExitButton);
}

TEST_F(MemoryDialogTest, SpinWritesTheSteppedPositionAsAUserChange) {
  dialog.setUpDownRange(kPrecisionUpDown, 2, 8);
  dialog.setUpDownPosition(kPrecisionUpDown, 7);
  EXPECT_TRUE(dialog.spin(+1));
  EXPECT_EQ(dialog.text(kPrecisionField), "8");
  EXPECT_EQ(calls, std::vector<int>{kPrecisionField});
  // Setting the text leaves the stored position at 8, so the next step down has a number to start
  // from.
  dialog.setText(kPrecisionField, "x");
  EXPECT_TRUE(dialog.spin(-1));  // from the last position, 8
  EXPECT_EQ(dialog.text(kPrecisionField), "7");
}

TEST_F(MemoryDialogTest, ReadsAtMost256Characters) {
  dialog.setText(kPressureField, std::string(300, '1'));
  EXPECT_EQ(dialog.text(kPressureField), std::string(256, '1'));
}

struct StepCase {
  const char* name;
  const char* text;
  int last, delta, want;
};

// The range is 2 to 8 throughout, and the step comes before the limit: a typed 1 steps down to 0
// and is raised to 2, and 12 steps down to 11 and is cut to 8. The 14-digit text is held at
// 1'000'000'000 while it is read, so it counts as a whole number and last is not used.
const StepCase kSteps[] = {
    {"UpFromTheShownNumber", "5", 7, +1, 6},       {"DownFromTheShownNumber", "5", 7, -1, 4},
    {"UpStopsAtHighest", "8", 8, +1, 8},           {"DownStopsAtLowest", "2", 2, -1, 2},
    {"TypedOneStepsUpToTwo", "1", 7, +1, 2},       {"TypedOneStepsDownToTwo", "1", 7, -1, 2},
    {"AboveTheRangeIsLimited", "12", 7, -1, 8},    {"NotAWholeNumberUsesLast", "4.5", 6, +1, 7},
    {"EmptyUsesLast", "", 3, -1, 2},               {"HugeNumberIsLimited", "99999999999999", 5, -1, 8},
    {"NegativeNumberIsLimited", "-3", 5, +1, 2},
};

class UpDownStep : public testing::TestWithParam<StepCase> {};

TEST_P(UpDownStep, StepsAndLimits) {
  const StepCase& c = GetParam();
  EXPECT_EQ(steppedPosition(c.text, c.last, c.delta, 2, 8), c.want);
}

INSTANTIATE_TEST_SUITE_P(UpDown, UpDownStep, testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// Both causes give the same message and status 1. The first pairs a working builder with a text
// that has no dialog, the second the real template with a builder that returns null, so one cause
// is tested at a time.
TEST(RunCalculator, ADialogThatCannotBeBuiltIsReported) {
  const DialogBuilder build = [](const DialogTemplate& t) { return std::make_unique<MemoryDialog>(t); };
  std::ostringstream errors;
  EXPECT_EQ(runCalculator("# no dialog here\n", build, errors), 1);
  EXPECT_EQ(errors.str(), " Error: dialog not found\n");
  const DialogBuilder fails = [](const DialogTemplate&) { return std::unique_ptr<Dialog>(); };
  std::ostringstream failed;
  EXPECT_EQ(runCalculator(calculatorTemplateText(), fails, failed), 1);
  EXPECT_EQ(failed.str(), " Error: dialog not found\n");
}

}  // namespace
}  // namespace tesmira
