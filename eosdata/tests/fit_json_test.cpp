// Fit records as json: the keys results promise, numbers that read back to
// the same bits, null for values that do not exist, and the faults of a file
// that is not a fit.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "eosdata/fit_json.h"

namespace {

using eosdata::FitRecord;
using eosdata::PointRecord;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same bits, so that -0.0 differs from 0.0 and every NaN reads as NaN.
bool sameBits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Values that a careless writer rounds or loses.
FitRecord awkwardRecord(bool linear) {
  FitRecord r;
  r.model = {eoscore::kBirchMurnaghan, 3, linear ? 1 : 0, 0.1 + 0.2, 1e23, 4.000000000000001, -0.0};
  r.file = "runs/\"quartz\" 1.csv";
  r.parameters[0] = {linear ? std::cbrt(r.model.Vo) : r.model.Vo, 1.0 / 3.0, true, false};
  r.parameters[1] = {r.model.Ko, 5e-324, true, false};
  r.parameters[2] = {r.model.Kp, kNaN, false, false};
  r.parameters[3] = {r.model.Kpp, 0.0123456789012345678, false, true};
  r.covariance = {{linear ? "ao" : "Vo", "Ko"}, {{1.0 / 9.0, -2.5e-17}, {-2.5e-17, 1e300}}};
  r.correlation = {{linear ? "ao" : "Vo", "Ko"}, {{1.0, -0.9999999999999999}, {-0.9999999999999999, 1.0}}};
  r.volumeEsd = linear ? 0.7 : r.parameters[0].esd;
  r.volumeCovariance.count = 2;
  r.volumeCovariance.slots[0] = 0;
  r.volumeCovariance.slots[1] = 1;
  r.volumeCovariance.matrix[0][0] = linear ? 0.49 : 1.0 / 9.0;
  r.volumeCovariance.matrix[0][1] = r.volumeCovariance.matrix[1][0] = linear ? 3.3e-3 : -2.5e-17;
  r.volumeCovariance.matrix[1][1] = 1e300;
  r.weighting = eoscore::Weighting::Both;
  r.rescaled = true;
  r.chi2w = std::numeric_limits<double>::infinity();
  r.dof = 0;
  r.aic = -12.345678901234567;
  r.bic = 2.0 / 7.0;
  r.cycles = 15;
  r.status = eos::MinimiserStatus::CycleLimit;
  r.ignoredColumns = {"run", "T"};
  r.note = "no sigma of V on row 1: fitted with unit weights";
  r.points.push_back({1, 0.0, 46.5126, kNaN, 0.0061, 1e-7, -1e-7, kNaN, 0.0, 0.0, kNaN, kNaN, true});
  r.points.push_back({2, -5.5, 45.0, 0.03, 0.0, 0.1 + 0.7, 0.0, 123456789.0, 0.01, 1e-5, 300.5, 2.5, false});
  return r;
}

void expectSameRecord(const FitRecord& a, const FitRecord& b) {
  const double ma[4] = {a.model.Vo, a.model.Ko, a.model.Kp, a.model.Kpp};
  const double mb[4] = {b.model.Vo, b.model.Ko, b.model.Kp, b.model.Kpp};
  EXPECT_EQ(a.model.type, b.model.type);
  EXPECT_EQ(a.model.order, b.model.order);
  EXPECT_EQ(a.model.linear, b.model.linear);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(sameBits(ma[k], mb[k])) << "model slot " << k;
    EXPECT_TRUE(sameBits(a.parameters[k].value, b.parameters[k].value)) << "value " << k;
    EXPECT_TRUE(sameBits(a.parameters[k].esd, b.parameters[k].esd)) << "esd " << k;
    EXPECT_EQ(a.parameters[k].refined, b.parameters[k].refined);
    EXPECT_EQ(a.parameters[k].implied, b.parameters[k].implied);
  }
  EXPECT_EQ(a.covariance.names, b.covariance.names);
  EXPECT_EQ(a.covariance.values, b.covariance.values);
  EXPECT_EQ(a.correlation.values, b.correlation.values);
  EXPECT_TRUE(sameBits(a.volumeEsd, b.volumeEsd));
  ASSERT_EQ(a.volumeCovariance.count, b.volumeCovariance.count);
  for (int i = 0; i < a.volumeCovariance.count; ++i) {
    EXPECT_EQ(a.volumeCovariance.slots[i], b.volumeCovariance.slots[i]);
    for (int k = 0; k < a.volumeCovariance.count; ++k)
      EXPECT_TRUE(sameBits(a.volumeCovariance.matrix[i][k], b.volumeCovariance.matrix[i][k]));
  }
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.weighting, b.weighting);
  EXPECT_EQ(a.cycles, b.cycles);
  EXPECT_TRUE(sameBits(a.aic, b.aic));
  EXPECT_TRUE(sameBits(a.bic, b.bic));
  EXPECT_EQ(a.file, b.file);
  EXPECT_EQ(a.note, b.note);
  EXPECT_EQ(a.ignoredColumns, b.ignoredColumns);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    const PointRecord &p = a.points[i], &q = b.points[i];
    const double x[] = {p.P, p.V, p.sigP, p.sigV, p.Pcalc, p.residual, p.weight, p.f, p.sigf, p.F, p.sigF};
    const double y[] = {q.P, q.V, q.sigP, q.sigV, q.Pcalc, q.residual, q.weight, q.f, q.sigf, q.F, q.sigF};
    for (std::size_t k = 0; k < std::size(x); ++k) EXPECT_TRUE(sameBits(x[k], y[k])) << "point " << i << " field " << k;
    EXPECT_EQ(p.row, q.row);
    EXPECT_EQ(p.excluded, q.excluded);
  }
}

TEST(FitJson, ReadsBackToTheSameBits) {
  for (bool linear : {false, true}) {
    const FitRecord r = awkwardRecord(linear);
    const std::string text = eosdata::fitJson(r);
    FitRecord back;
    std::string error;
    ASSERT_TRUE(eosdata::parseFitJson(text, back, error)) << error;
    expectSameRecord(r, back);
    EXPECT_EQ(eosdata::fitJson(back), text);
  }
}

TEST(FitJson, NumbersInShortestFormAndNullWhereNoValue) {
  const std::string text = eosdata::fitJson(awkwardRecord(false));
  EXPECT_NE(text.find("\"value\": 0.30000000000000004"), std::string::npos);
  EXPECT_NE(text.find("\"value\": 1e+23"), std::string::npos);
  EXPECT_NE(text.find("\"value\": -0.0,"), std::string::npos);
  EXPECT_NE(text.find("\"chi2w\": null"), std::string::npos);
  EXPECT_NE(text.find("\"esd\": null"), std::string::npos);
  EXPECT_NE(text.find("{\"row\": 1, \"P\": 0, \"V\": 46.5126, \"sigP\": null,"), std::string::npos);
}

std::set<std::string> keysOf(const nlohmann::json& j) {
  std::set<std::string> keys;
  for (const auto& item : j.items()) keys.insert(item.key());
  return keys;
}

TEST(FitJson, HoldsTheKeysOfAFitResult) {
  const auto j = nlohmann::json::parse(eosdata::fitJson(awkwardRecord(true)));
  for (const char* key : {"eos", "parameters", "covariance", "correlation", "weighting", "rescaled", "chi2w", "dof",
                          "aic", "bic", "cycles", "status", "points", "volume_terms"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(keysOf(j["eos"]), (std::set<std::string>{"type", "order", "linear"}));
  EXPECT_EQ(j["eos"]["type"], "birch-murnaghan");
  EXPECT_EQ(keysOf(j["parameters"]), (std::set<std::string>{"ao", "Ko", "Kp", "Kpp"}));
  EXPECT_EQ(keysOf(j["parameters"]["ao"]), (std::set<std::string>{"value", "esd", "refined", "implied"}));
  EXPECT_EQ(keysOf(j["covariance"]), (std::set<std::string>{"names", "matrix"}));
  EXPECT_EQ(j["status"], "cycle limit");
  EXPECT_EQ(j["weighting"], "both");
  EXPECT_EQ(keysOf(j["points"][0]),
            (std::set<std::string>{"row", "P", "V", "sigP", "sigV", "Pcalc", "residual", "weight", "f", "sigf", "F",
                                   "sigF", "normalised_residual", "leverage", "cooks_distance", "excluded"}));
  // Vinet's strain columns are named for what they hold.
  eosdata::FitRecord vinet = awkwardRecord(true);
  vinet.model.type = eoscore::kVinet;
  const auto v = nlohmann::json::parse(eosdata::fitJson(vinet));
  for (const char* key : {"eta", "sigeta", "lnH", "siglnH"}) EXPECT_TRUE(v["points"][0].contains(key)) << key;
  EXPECT_FALSE(v["points"][0].contains("f"));
  eosdata::FitRecord back;
  std::string error;
  ASSERT_TRUE(eosdata::parseFitJson(eosdata::fitJson(vinet), back, error)) << error;
  EXPECT_EQ(eosdata::fitJson(back), eosdata::fitJson(vinet));
}

// The json of a linear fit with the `nth` (0-based) list of names that reads
// `from` replaced by `to`.
std::string withNames(int nth, const char* from, const char* to) {
  std::string text = eosdata::fitJson(awkwardRecord(true));
  std::size_t at = text.find(from);
  for (int k = 0; k < nth; ++k) at = text.find(from, at + 1);
  return text.replace(at, std::string(from).size(), to);
}

TEST(FitJson, CovariancesOverTheParametersTheyName) {
  const char* ao = "\"names\": [\"ao\", \"Ko\"]";
  const char* vo = "\"names\": [\"Vo\", \"Ko\"]";
  const std::pair<std::string, const char*> faults[] = {
      {withNames(0, ao, "\"names\": [\"Ko\", \"K0\"]"), "the covariance names a parameter twice"},
      {withNames(1, ao, "\"names\": [\"ao\", \"Kp\"]"), "the correlation names other parameters than the covariance"},
      {withNames(0, vo, "\"names\": [\"Vo\", \"Kp\"]"), "the volume terms name other parameters than the covariance"},
      {withNames(0, vo, "\"names\": [\"Vo\", \"Vo\"]"), "the covariance names a parameter twice"},
  };
  FitRecord back;
  std::string error;
  for (const auto& [text, message] : faults) {
    EXPECT_FALSE(eosdata::parseFitJson(text, back, error)) << message;
    EXPECT_EQ(error, message);
  }
}

TEST(FitJson, ArraysOfFitsAndFilesThatAreNotAFit) {
  const FitRecord r = awkwardRecord(false);
  const FitRecord two[] = {r, r};
  FitRecord back;
  std::string error;
  EXPECT_TRUE(eosdata::parseFitJson(eosdata::fitJsonArray(std::span(two, 1)), back, error)) << error;
  const std::pair<std::string, const char*> faults[] = {
      {eosdata::fitJsonArray(two), "holds 2 fits; a model file holds one"},
      {"{\"eos\": 3}", "expected an object holding \"type\""},
      {"[1, 2", "not json: "},
      {"{\"eos\": 1e400}", "not json: number overflow parsing '1e400'"},
      {"{}", "no \"eos\""},
  };
  for (const auto& [text, message] : faults) {
    EXPECT_FALSE(eosdata::parseFitJson(text, back, error));
    EXPECT_EQ(error.substr(0, std::string(message).size()), message);
  }
  EXPECT_FALSE(eosdata::readFitJsonFile("no/such.json", back, error));
  EXPECT_EQ(error, std::string("no/such.json: cannot open: ") + std::strerror(ENOENT));
}

}  // namespace
