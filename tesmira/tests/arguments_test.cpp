// tesmira's command line: what each argument list prints, where, and the
// exit status.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "arguments.h"

namespace tesmira {
namespace {

// Runs readArguments on a table of argument lists and compares the returned status and both output
// streams with exact text. A status of -1 goes with nothing on either stream, 0 with text on out
// alone, and 2 with a message on errors alone. The name of a row becomes the name of its test.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string_view> arguments;
  int status;
  std::string out;
  std::string errors;
};

const std::string kUsageText(kUsage);
// A row appends the refused argument and a line break, then the usage text.
const std::string kNotExpected = "tesmira: The following argument was not expected: ";

class Arguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, PrintAndExitStatus) {
  const ArgumentsCase& c = GetParam();
  std::ostringstream out, errors;
  // Both streams are compared as well as the status, so text sent to the wrong stream fails the
  // test.
  EXPECT_EQ(readArguments(c.arguments, out, errors), c.status);
  EXPECT_EQ(out.str(), c.out);
  EXPECT_EQ(errors.str(), c.errors);
}

// The rows also fix precedence: an unexpected argument beats --help, and --help beats an earlier
// -V. The word after -platform is taken as its value, so offscreen is not refused as a file name
// would be. Test names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Tesmira, Arguments,
    testing::Values(ArgumentsCase{"NoneStartsTheWindow", {}, -1, "", ""},
                    ArgumentsCase{"Help", {"--help"}, 0, kUsageText, ""},
                    ArgumentsCase{"ShortHelp", {"-h"}, 0, kUsageText, ""},
                    ArgumentsCase{"Version", {"--version"}, 0, "tesmira 5.1\n", ""},
                    ArgumentsCase{"ShortVersion", {"-V"}, 0, "tesmira 5.1\n", ""},
                    ArgumentsCase{"HelpWinsOverVersion", {"-V", "--help"}, 0, kUsageText, ""},
                    ArgumentsCase{"UnknownOption", {"--verbose"}, 2, "", kNotExpected + "--verbose\n" + kUsageText},
                    ArgumentsCase{"FileName", {"data.dat"}, 2, "", kNotExpected + "data.dat\n" + kUsageText},
                    ArgumentsCase{"UnknownAfterHelp", {"--help", "-x"}, 2, "", kNotExpected + "-x\n" + kUsageText},
                    ArgumentsCase{"QtOptionsOpenTheWindow", {"-platform", "offscreen", "-reverse"}, -1, "", ""},
                    ArgumentsCase{"QtOptionsWithTheirValueAfterEquals", {"--style=fusion", "-geometry=9x9"}, -1, "",
                                  ""},
                    ArgumentsCase{"QtOptionsBesideHelp", {"-platform", "offscreen", "-h"}, 0, kUsageText, ""},
                    ArgumentsCase{"QtOptionWithoutItsValue", {"-platform"}, 2, "",
                                  "tesmira: This option needs a value: -platform\n" + kUsageText},
                    ArgumentsCase{"QtFlagTakesNoValue", {"-reverse=1"}, 2, "", kNotExpected + "-reverse=1\n" + kUsageText},
                    ArgumentsCase{"LoneDash", {"-"}, 2, "", kNotExpected + "-\n" + kUsageText}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tesmira
