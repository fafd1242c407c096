// Every standard and gauge of the built-in table against its formula
// evaluated from the same json at 30 digits (reference/
// standards_table_reference.py): the record as read (volume basis, law,
// parameters) and the arithmetic together, at two volumes and at Tref and the
// stated maximum temperature.
#include "eosdata/standards_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct TableCase {
  const char* id;
  double x, T, P;  // x: a cell volume (A^3) or a line
};

constexpr TableCase kCases[] = {
#include "standards_table_reference.inc"
};

TEST(BuiltInTable, EveryScaleMatchesItsFormula) {
  const eosdata::StandardsTable table = eosdata::builtInStandards();
  for (const TableCase& c : kCases) {
    double P;
    if (const eos::PressureStandard* s = eosdata::findStandard(table, c.id)) {
      P = eos::standardPressure(*s, c.x, c.T).P;
    } else {
      const eos::OpticalGauge* g = eosdata::findGauge(table, c.id);
      ASSERT_NE(g, nullptr) << c.id;
      P = eos::gaugePressure(*g, c.x).P;
    }
    EXPECT_NEAR(P, c.P, 1e-13 * std::abs(c.P)) << c.id << " at " << c.x << ", " << c.T;
  }
}

// A scale added to the file without its reference values is caught here.
TEST(BuiltInTable, EveryScaleHasReferenceValues) {
  const eosdata::StandardsTable table = eosdata::builtInStandards();
  auto covered = [](const std::string& id) {
    for (const TableCase& c : kCases)
      if (id == c.id) return true;
    return false;
  };
  for (const auto& s : table.standards) EXPECT_TRUE(covered(s.id)) << s.id;
  for (const auto& g : table.gauges) EXPECT_TRUE(covered(g.id)) << g.id;
}

}  // namespace
