// The rules of a request: which parameters may be given, fix against start,
// ao and linear models, and the parameters still needed.
#include "eosdata/fit_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using eosdata::ParameterFault;

eosdata::EosKind kind(const char* name) {
  eosdata::EosKind k;
  EXPECT_TRUE(eosdata::parseEosKind(name, k)) << name;
  return k;
}

TEST(FitRequestRules, EachParameterGivenOnce) {
  struct Case {
    const char* eos;
    const char* first;  // given before, or null
    const char* name;
    double value;
    ParameterFault fault;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"bm3", nullptr, "K'", 4.0, ParameterFault::None},
      {"bm3", nullptr, "Kq", 4.0, ParameterFault::UnknownName},
      {"murnaghan", nullptr, "Kpp", 0.0, ParameterFault::NotOfType},
      {"bm3", nullptr, "K''", 0.0, ParameterFault::Implied},
      {"vinet", nullptr, "Kpp", 0.0, ParameterFault::Implied},
      {"ns2", nullptr, "Kp", 2.0, ParameterFault::Implied},
      {"bm4", nullptr, "Kpp", -0.1, ParameterFault::None},
      {"bm3", "Ko", "K0", 300.0, ParameterFault::GivenTwice},
      {"bm3", "ao", "Vo", 70.0, ParameterFault::GivenTwice},
      {"bm3", nullptr, "Ko", nan, ParameterFault::NotFinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.eos) + " " + c.name);
    eosdata::GivenParameters given;
    if (c.first != nullptr) {
      ASSERT_FALSE(eosdata::addParameter(kind(c.eos), c.first, 1.0, given));
    }
    const eosdata::ParameterProblem p = eosdata::addParameter(kind(c.eos), c.name, c.value, given);
    EXPECT_EQ(p.fault, c.fault);
    if (p) {
      EXPECT_EQ(p.name, c.name);
    }
  }
}

TEST(FitRequestRules, AoMeansACellEdgeOfALinearModel) {
  eosdata::GivenParameters edge, volume;
  ASSERT_FALSE(eosdata::addParameter(kind("bm3"), "a0", 4.0, edge));
  ASSERT_FALSE(eosdata::addParameter(kind("bm3"), "V0", 64.0, volume));
  EXPECT_EQ(edge.volumeLike(), 64.0);
  bool linear = false;
  EXPECT_FALSE(eosdata::linearModel(-1, edge, linear));
  EXPECT_TRUE(linear);
  EXPECT_FALSE(eosdata::linearModel(-1, volume, linear));
  EXPECT_FALSE(linear);
  EXPECT_EQ(eosdata::linearModel(0, edge, linear).fault, ParameterFault::EdgeOfVolume);
  EXPECT_EQ(eosdata::linearModel(1, volume, linear).fault, ParameterFault::VolumeOfLinear);

  eosdata::FitRequest request;
  ASSERT_FALSE(eosdata::applyFixAndStart(edge, {}, -1, request));
  EXPECT_TRUE(request.linear && request.cellEdgeValues && request.fixed[0]);
  EXPECT_EQ(request.fixValue[0], 4.0);
  EXPECT_EQ(eosdata::applyFixAndStart(edge, volume, -1, request).fault, ParameterFault::EdgeAndVolume);
}

TEST(FitRequestRules, FixAgainstStartAndWhatAModelNeeds) {
  eosdata::GivenParameters fix, start;
  ASSERT_FALSE(eosdata::addParameter(kind("bm3"), "Ko", 300.0, fix));
  ASSERT_FALSE(eosdata::addParameter(kind("bm3"), "k0", 290.0, start));
  eosdata::FitRequest request;
  const eosdata::ParameterProblem p = eosdata::applyFixAndStart(fix, start, -1, request);
  EXPECT_EQ(p.fault, ParameterFault::FixedAndStarted);
  EXPECT_EQ(p.name, "Ko");

  EXPECT_EQ(eosdata::firstMissing(kind("bm3"), fix, false).name, "Vo");
  EXPECT_EQ(eosdata::firstMissing(kind("bm3"), fix, true).name, "ao");
  eosdata::GivenParameters bm2;
  ASSERT_FALSE(eosdata::addParameter(kind("bm2"), "Vo", 60.0, bm2));
  ASSERT_FALSE(eosdata::addParameter(kind("bm2"), "Ko", 60.0, bm2));
  EXPECT_FALSE(eosdata::firstMissing(kind("bm2"), bm2, false));  // Kp and Kpp implied
}

TEST(FitRequestRules, NamesInAnyCase) {
  eosdata::WeightRequest w;
  ASSERT_TRUE(eosdata::parseWeightRequest("BOTH", w));
  EXPECT_EQ(w, eosdata::WeightRequest::Both);
  ASSERT_TRUE(eosdata::parseWeightRequest("P", w));
  EXPECT_EQ(w, eosdata::WeightRequest::SigmaP);
  EXPECT_FALSE(eosdata::parseWeightRequest("sigma", w));
  EXPECT_EQ(eosdata::isothermType(kind("NS4")), eos::EosType::NaturalStrain);
  const eos::Isotherm m = eosdata::isothermOf(kind("bm2"), false, {60, 100, 0, 0});
  EXPECT_EQ(m.p.Kp, 4.0);  // implied values applied
}

}  // namespace
