// The statuses of a table's fit and the words that tell the user what to
// do, on tables built to be undetermined or to need more steps.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "eosdata/data_table.h"
#include "eosdata/fit_table.h"

namespace {

eosdata::DataTable tableOf(const std::string& text) {
  eosdata::DataTable t;
  eosdata::ReadError e;
  EXPECT_TRUE(eosdata::parseDataText(text, "t.csv", t, e)) << e.message;
  return t;
}

eosdata::FitRecord fitted(const std::string& text, const char* eos, eosdata::FitRequest q) {
  EXPECT_TRUE(eosdata::parseEosKind(eos, q.eos));
  eosdata::FitRecord r;
  eosdata::RequestError e;
  EXPECT_TRUE(eosdata::fitTable(tableOf(text), q, r, e)) << e.message;
  return r;
}

TEST(FitStatus, RowsAtOneVolumeCannotGiveVoAndKo) {
  // Every row at one volume: P's derivatives in Vo and Ko are proportional.
  eosdata::FitRequest q;
  q.weights = eosdata::WeightRequest::Unit;
  q.started[0] = q.started[1] = true;
  q.startValue[0] = 46.5;
  q.startValue[1] = 300.0;
  const auto r = fitted("P,V\n5.1,45.6\n4.9,45.6\n5.0,45.6\n5.2,45.6\n", "bm2", q);
  EXPECT_EQ(r.status, eos::MinimiserStatus::NotDetermined);
  EXPECT_EQ(r.statusDetail, "Vo and Ko cannot both be refined from these data: fix one, or add data near P = 0");
  EXPECT_TRUE(std::isnan(r.parameters[0].esd) && std::isnan(r.parameters[1].esd));
}

TEST(FitStatus, ConvergedHasNoDetailAndTooFewStepsSaySo) {
  const std::string text = "P,V\n0,46.56\n4.76,45.82\n7.51,45.46\n10.7,45.03\n13.55,44.64\n16.19,44.32\n";
  eosdata::FitRequest q;
  q.weights = eosdata::WeightRequest::Unit;
  const auto good = fitted(text, "bm4", q);
  EXPECT_EQ(good.status, eos::MinimiserStatus::Converged);
  EXPECT_EQ(good.statusDetail, "");
  // From a start far off, one step is not enough.
  q.maxCycles = 1;
  q.started[1] = true;
  q.startValue[1] = 50.0;
  const auto limited = fitted(text, "bm4", q);
  EXPECT_EQ(limited.status, eos::MinimiserStatus::CycleLimit);
  EXPECT_EQ(limited.statusDetail, "no minimum was reached: give start values nearer the answer, or fix a parameter");
}

}  // namespace
