// Reading dialog templates: the calculator's dialog 101 and malformed texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control_ids.h"
#include "dialog_template.h"

namespace tesmira {
namespace {

// Checks parseDialogTemplate against the calculator's own template, whose controls are compared by
// id, order, place and style, and against short texts written here, for quoting, line ends,
// skipped dialogs and malformed input. The first two tests tie positions in the control list to
// particular controls, so adding, moving or removing a control in the template means changing the
// expected ids and the indexes used here. A failed parse gives a result that tests false, so the
// tests that read a dialog assert it first.
TEST(CalculatorTemplate, HoldsDialog101WithAll42ControlsInTemplateOrder) {
  const auto dialog = parseDialogTemplate(calculatorTemplateText(), kCalculatorDialog);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->caption, "Tesmira v5.1");
  EXPECT_EQ(dialog->fontName, "MS Sans Serif");
  EXPECT_EQ(dialog->fontPoints, 8);
  EXPECT_EQ(dialog->width, 272);
  EXPECT_EQ(dialog->height, 255);
  std::vector<int> ids;
  for (const ControlTemplate& c : dialog->controls) ids.push_back(c.id);
  // The vectors are compared element by element, so the order counts as much as the values. The
  // entries kNoId, at indexes 6 and 21, are controls without an id of their own.
  const std::vector<int> want = {8,    1003, 1000, 1005, 1004, 1001, kNoId, 1002, 1006, 1007, 1008,
                                 1009, 1010, 1011, 1012, 1016, 1017, 1021,  1022, 1023, 1024, kNoId,
                                 1025, 1026, 1027, 1028, 1029, 1030, 1031,  1033, 1038, 1039, 1040,
                                 1041, 1042, 1043, 1044, 1045, 1046, 1047,  1048, 1049};
  EXPECT_EQ(ids, want);
}

// Controls are picked by their index in the list checked above: 0 is id 8, 27 is id 1030 and 31 is
// id 1039. When the order test fails too, failures here may only follow from it.
TEST(CalculatorTemplate, ControlsKeepKindTextPlaceAndStyles) {
  const auto dialog = parseDialogTemplate(calculatorTemplateText(), kCalculatorDialog);
  ASSERT_TRUE(dialog);
  const ControlTemplate& exit = dialog->controls[0];
  EXPECT_EQ(exit.kind, ControlKind::PushButton);
  EXPECT_EQ(exit.text, "Exit");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<int>{exit.x, exit.y, exit.width, exit.height}), (std::vector<int>{205, 230, 50, 14}));
  const ControlTemplate& kpp = dialog->controls[27];
  EXPECT_EQ(kpp.kind, ControlKind::Label);
  EXPECT_EQ(kpp.text, "K''o");
  const ControlTemplate& spin = dialog->controls[31];
  EXPECT_EQ(spin.kind, ControlKind::UpDown);
  EXPECT_TRUE(hasStyle(spin.styles, "autobuddy"));
  EXPECT_TRUE(hasStyle(spin.styles, "setbuddyint"));
  EXPECT_TRUE(hasStyle(dialog->controls[17].styles, "group"));  // Murnaghan starts the type group
  EXPECT_FALSE(hasStyle(dialog->controls[18].styles, "group"));
  EXPECT_TRUE(hasStyle(dialog->controls[22].styles, "group"));  // 2nd starts the order group
  EXPECT_EQ(dialog->controls[26].text, "Isothermal equation-of-state calculator");
}

// A complete dialog 7 stands before dialog 101, so its label must not turn up in the result: one
// control, not two. The lines of 101 end in CR LF and the earlier ones in LF, a doubled quote
// inside a quoted text stands for one quote, and the id word none becomes kNoId.
TEST(DialogTemplate, ReadsQuotedTextsAndSkipsOtherDialogs) {
  const char* text =
      "dialog 7 \"Other\" 10 10 \"Face\" 8\n"
      "label 1 0 0 5 5 \"x\"\n"
      "end\n"
      "# comment\n"
      "dialog 101 \"Main\" 20 30 \"Face\" 9 popup\r\n"
      "label none 1 2 3 4 \"say \"\"hi\"\" twice\"\r\n"
      "end\n";
  const auto dialog = parseDialogTemplate(text, 101);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->caption, "Main");
  ASSERT_EQ(dialog->controls.size(), 1u);
  EXPECT_EQ(dialog->controls[0].text, "say \"hi\" twice");
  EXPECT_EQ(dialog->controls[0].id, kNoId);
}

struct BrokenCase {
  const char* name;
  const char* text;
};

// Apart from the empty text, a row differs from a readable dialog 101 in one place. MissingNumber,
// for example, gives the label its id and three numbers where four are needed.
const BrokenCase kBroken[] = {
    {"EmptyText", ""},
    {"NoSuchDialog", "dialog 102 \"x\" 1 1 \"f\" 8\nend\n"},
    {"NoEnd", "dialog 101 \"x\" 1 1 \"f\" 8\nlabel 1 0 0 5 5 \"a\"\n"},
    {"UnknownKind", "dialog 101 \"x\" 1 1 \"f\" 8\nslider 1 0 0 5 5 \"a\"\nend\n"},
    {"MissingNumber", "dialog 101 \"x\" 1 1 \"f\" 8\nlabel 1 0 0 5 \"a\"\nend\n"},
    {"TextNotQuoted", "dialog 101 \"x\" 1 1 \"f\" 8\nlabel 1 0 0 5 5 a\nend\n"},
    {"QuoteNotClosed", "dialog 101 \"x\" 1 1 \"f\" 8\nlabel 1 0 0 5 5 \"a\nend\n"},
    {"BadHeader", "dialog 101 \"x\" 1 \"f\" 8\nend\n"},
};

class BrokenTemplate : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTemplate, GivesNoDialog) { EXPECT_FALSE(parseDialogTemplate(GetParam().text, 101)); }

INSTANTIATE_TEST_SUITE_P(DialogTemplate, BrokenTemplate, testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesmira
