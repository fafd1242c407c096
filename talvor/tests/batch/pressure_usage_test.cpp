// talvor pressure's usage faults: status 2 and one line saying what is wrong,
// for each way the options can disagree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;

// Drives talvor pressure through a table of contradictory or unreadable options and checks how
// each is refused. A single test loops over the table, puts the subcommand in front of the listed
// arguments and runs the program in a scratch folder. Each run must end with status 2, the
// expected line first on standard error, the usage text also there, and nothing on standard
// output. A new fault needs only a new row.
struct UsageCase {
  const char* name;
  // What follows the word pressure, which the test adds itself.
  std::vector<std::string> args;
  // The first line of standard error without its "talvor pressure: " prefix and without the line
  // end.
  std::string firstLine;
};

// Negative numbers are attached with an equals sign, as in --volume=-3, so that they reach the
// option's own check and are not taken for options. TwoMeasurements and LineOfAStandard expect the
// same message because exactly one measurement is needed: the first gives two, and the second
// none, as a wavelength does not count for a standard. In BccRule 1 + 0 + 0 = 1 is odd, where
// 1,1,0 would pass with 2. A scale given to the wrong option must be recognised and answered with
// the right one.
const UsageCase kCases[] = {
    {"VolumeNotAboveZero", {"--standard", "Au-Fei2007", "--volume=-3"}, "--volume: -3 is not above 0"},
    {"TemperatureNotAboveZero", {"--standard", "Au-Fei2007", "--volume", "60", "--temperature", "0"},
     "--temperature: 0 K is not above 0"},
    {"SigmaOfAnotherQuantity", {"--standard", "Au-Fei2007", "--volume", "60", "--sigma-cell-edge", "0.1"},
     "give the sigma of what is measured: --sigma-volume, --sigma-cell-edge or --sigma-d"},
    {"NegativeSigma", {"--standard", "Au-Fei2007", "--volume", "60", "--sigma-volume=-1"},
     "--sigma-volume: cannot read '-1' as a number of 0 or more"},
    {"TwoMeasurements", {"--standard", "Au-Fei2007", "--volume", "60", "--cell-edge", "3.9"},
     "give one of --volume, --cell-edge and --d-spacing with --standard"},
    {"SpacingWithoutHkl", {"--standard", "Au-Fei2007", "--d-spacing", "2.3"}, "--d-spacing needs --hkl H,K,L"},
    {"HklWithoutSpacing", {"--standard", "Au-Fei2007", "--volume", "60", "--hkl", "1,1,1"},
     "--hkl goes with --d-spacing"},
    {"HklNotIntegers", {"--standard", "Au-Fei2007", "--d-spacing", "2.3", "--hkl", "1,1.5,1"},
     "--hkl: cannot read '1,1.5,1' as three integers H,K,L"},
    {"BccRule", {"--standard", "W-Dewaele2004", "--d-spacing", "2.2", "--hkl", "1,0,0"},
     "--hkl: 1,0,0 is not a reflection of bcc W (h + k + l even)"},
    {"GaugeAsStandard", {"--standard", "ruby-Shen2020", "--volume", "60"},
     "ruby-Shen2020 is an optical gauge: give --gauge ruby-Shen2020"},
    {"StandardAsGauge", {"--gauge", "Au-Fei2007", "--wavelength", "700"},
     "Au-Fei2007 is a pressure standard: give --standard Au-Fei2007"},
    {"LineOfAStandard", {"--standard", "Au-Fei2007", "--wavelength", "700"},
     "give one of --volume, --cell-edge and --d-spacing with --standard"},
    {"VolumeOfAGauge", {"--gauge", "ruby-Shen2020", "--volume", "60"},
     "--volume, --cell-edge and --d-spacing go with --standard"},
    {"NoScale", {"--volume", "60"}, "give one of --standard ID, --gauge ID and --list"},
    {"ListWithAScale", {"--list", "--gauge", "ruby-Shen2020"}, "--list takes no --standard or --gauge"},
    {"UnknownUnit", {"--standard", "Au-Fei2007", "--volume", "60", "--volume-unit", "nm3"},
     "--volume-unit: unknown unit 'nm3' (A3/cell, A3/atom, cm3/mol)"},
    {"UnknownFormat", {"--list", "--format", "xml"}, "--format: unknown format 'xml' (text, json, csv)"},
    {"GaugeTakesOneTemperature", {"--gauge", "ruby-Shen2020", "--wavelength", "700", "--temperature", "300,400"},
     "--temperature: a gauge takes one temperature"},
    {"UnknownGaugeNoneClose", {"--gauge", "emerald-Smith1999", "--wavelength", "700"},
     "unknown gauge 'emerald-Smith1999' ('talvor pressure --list' names them)"},
};

TEST(PressureUsage, EachFaultIsStatusTwoWithItsLine) {
  // The checks in the loop are expectations, so one failing row does not hide the rows after it;
  // the case name in each message tells which row it was.
  for (const UsageCase& c : kCases) {
    ScratchFolder dir;
    std::vector<std::string> args{"pressure"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = runTalvor(dir.path(), args);
    EXPECT_EQ(run.status, 2) << c.name;
    // Only the text up to the first line end is compared, as the usage text is printed too. If
    // there is no line end, find returns npos and substr keeps the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "talvor pressure: " + c.firstLine) << c.name;
    EXPECT_NE(run.err.find("usage: talvor pressure"), std::string::npos) << c.name;
    // A script that reads the csv or json output must not receive the error or the usage text as
    // data.
    EXPECT_EQ(run.out, "") << c.name;
  }
}

}  // namespace
