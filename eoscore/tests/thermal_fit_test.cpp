// The P-V-T fit: exact synthetic data recovered from the starting model, the
// published fits of examples/ reproduced, weights with a sigma of T, and
// propagated sigmas against a Monte-Carlo.
#include "eoscore/thermal_fit.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <tuple>
#include <utility>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using eos::ThermalFamily;
using eos::ThermalModel;
using eos::ThermalParam;

struct Rows {
  std::vector<double> P, V, T, sigP, sigV, sigT;
  eos::ThermalData data() const { return {P, V, T, sigP, sigV, sigT}; }
};

// A P-V-T file of examples/: P, sigP, V, sigV, T, sigT under a line of names.
Rows readPvt(const std::string& file) {
  Rows r;
  std::ifstream in(std::string(EXAMPLES_DIR) + "/" + file);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream s(line);
    std::string cell;
    std::vector<double> v;
    while (std::getline(s, cell, ',')) v.push_back(cell.empty() ? 0.0 : std::stod(cell));
    v.resize(6, 0.0);
    r.P.push_back(v[0]);
    r.sigP.push_back(v[1]);
    r.V.push_back(v[2]);
    r.sigV.push_back(v[3]);
    r.T.push_back(v[4]);
    r.sigT.push_back(v[5]);
  }
  return r;
}

ThermalModel baseModel(ThermalFamily family, double Tref, double natoms = 0, double Z = 0) {
  ThermalModel m;
  m.iso.type = eos::EosType::BirchMurnaghan;
  m.iso.order = 3;
  m.family = family;
  m.Tref = Tref;
  m.natoms = natoms;
  m.Z = Z;
  return m;
}

void mark(bool* flags, std::initializer_list<ThermalParam> params) {
  for (ThermalParam k : params) flags[static_cast<int>(k)] = true;
}

struct Staged {
  ThermalModel start;
  bool known[eos::kThermalParamCount] = {};
  eos::ThermalFitOptions options;
};

eos::ThermalFitResult fitFromData(Staged& s, const Rows& rows) {
  const std::optional<ThermalModel> start =
      eos::thermalStartingModel(s.start, rows.data(), s.known, s.options.refine);
  EXPECT_TRUE(start.has_value());
  if (!start) return {};
  return eos::fitThermal(*start, rows.data(), s.options);
}

// The published fits of examples/, staged as each publication staged them:
// every refined value within the stated fraction of its published ESD (the
// notes of the data sets: independent refits agree that closely).
struct PublishedFit {
  const char* name;
  const char* file;
  ThermalFamily family;
  eos::ThermalWeighting weighting;
  double natoms;
  std::vector<std::pair<ThermalParam, double>> fixed;
  std::vector<std::pair<ThermalParam, double>> started;
  std::vector<std::tuple<ThermalParam, double, double>> published;  // value, ESD
  double withinEsd;
};

const std::vector<PublishedFit>& publishedFits() {
  using P = ThermalParam;
  using W = eos::ThermalWeighting;
  static const std::vector<PublishedFit> fits = {
      {"JadeiteExpansion", "jadeite_zhao1997.csv", ThermalFamily::Expansion, W::Unit, 0,
       {{P::Vo, 403.0}, {P::Kp, 5}}, {{P::alpha1, 0}},
       {{P::Ko, 124.5, 4.0}, {P::alpha0, 2.56e-5, 0.22e-5}, {P::alpha1, 2.6e-9, 1.8e-9}, {P::dKdT, -0.0165, 0.0049}},
       0.7},
      {"PericlaseMgdUnit", "mgo_dewaele2000_heated.csv", ThermalFamily::Mgd, W::Unit, 2,
       {{P::Vo, 74.71}, {P::Ko, 161}, {P::Kp, 3.94}, {P::theta0, 800}, {P::gamma0, 1.45}}, {}, {{P::q, 0.8, 0.5}},
       0.1},
      {"PericlaseMgdBoth", "mgo_dewaele2000_heated.csv", ThermalFamily::Mgd, W::Both, 2,
       {{P::Vo, 74.71}, {P::Ko, 161}, {P::Kp, 3.94}, {P::theta0, 800}, {P::gamma0, 1.45}}, {}, {{P::q, 0.8, 0.5}},
       0.1},
      {"SpinelExpansion", "cf_mgal2o4_sueda2009.csv", ThermalFamily::Expansion, W::Unit, 0,
       {{P::Vo, 240.1}, {P::Ko, 205}, {P::Kp, 4.1}}, {{P::alpha1, 0}},
       {{P::alpha0, 1.96e-5, 0.13e-5}, {P::alpha1, 1.64e-8, 0.24e-8}, {P::dKdT, -0.030, 0.002}}, 1.0},
      {"SpinelMgd", "cf_mgal2o4_sueda2009.csv", ThermalFamily::Mgd, W::Unit, 7,
       {{P::Vo, 240.1}, {P::Ko, 205}, {P::Kp, 4.1}}, {{P::theta0, 1000}},
       {{P::theta0, 1546, 104}, {P::gamma0, 1.73, 0.07}, {P::q, 2.03, 0.37}}, 1.0},
  };
  return fits;
}

eos::ThermalFitResult fitPublished(const PublishedFit& c, const Rows& rows) {
  Staged s;
  s.start = baseModel(c.family, 300, c.natoms, 4);
  for (const auto& [k, v] : c.fixed) {
    s.start[k] = v;
    s.known[static_cast<int>(k)] = true;
  }
  for (const auto& [k, v] : c.started) {
    s.start[k] = v;
    s.known[static_cast<int>(k)] = true;
  }
  for (const auto& [k, value, esd] : c.published) s.options.refine[static_cast<int>(k)] = true;
  s.options.weighting = c.weighting;
  return fitFromData(s, rows);
}

TEST(ThermalFit, ReproducesThePublishedFits) {
  for (const PublishedFit& c : publishedFits()) {
    const eos::ThermalFitResult r = fitPublished(c, readPvt(c.file));
    ASSERT_EQ(r.status, eos::MinimiserStatus::Converged) << c.name;
    for (const auto& [k, value, esd] : c.published) {
      EXPECT_NEAR(r.model[k], value, c.withinEsd * esd) << c.name << " " << eos::thermalParamName(k);
      EXPECT_GT(r.esd[static_cast<int>(k)], 0.0) << c.name;
    }
    for (const auto& [k, v] : c.fixed) {
      EXPECT_EQ(r.model[k], v) << c.name;
      EXPECT_TRUE(std::isnan(r.esd[static_cast<int>(k)])) << c.name;
    }
  }
}

// With no start value but theta0, each family converges on each published
// set with the isothermal part refined, by the weighting its sigmas give:
// the MgO rows lie 1450 K and more above Tref.
TEST(ThermalFit, ConvergesFromTheDataAlone) {
  struct Case {
    const char* file;
    double natoms;
    eos::ThermalWeighting weighting;
  };
  const Case cases[] = {{"jadeite_zhao1997.csv", 10, eos::ThermalWeighting::SigmaV},
                        {"mgo_dewaele2000_heated.csv", 2, eos::ThermalWeighting::Both},
                        {"cf_mgal2o4_sueda2009.csv", 7, eos::ThermalWeighting::Both}};
  for (const Case& c : cases) {
    for (ThermalFamily family : {ThermalFamily::Expansion, ThermalFamily::Mgd}) {
      Staged s;
      s.start = baseModel(family, 298.15, c.natoms, 4);
      s.start.theta0 = 800;
      mark(s.known, {ThermalParam::theta0});
      mark(s.options.refine, {ThermalParam::Vo, ThermalParam::Ko, ThermalParam::Kp});
      if (family == ThermalFamily::Expansion)
        mark(s.options.refine, {ThermalParam::alpha0, ThermalParam::dKdT});
      else
        mark(s.options.refine, {ThermalParam::gamma0, ThermalParam::q});
      s.options.weighting = c.weighting;
      const eos::ThermalFitResult r = fitFromData(s, readPvt(c.file));
      EXPECT_EQ(r.status, eos::MinimiserStatus::Converged) << c.file << " family " << static_cast<int>(family);
    }
  }
}

// Data of a known model, measured only from 1200 K up (pressures offset by
// +-1e-5 GPa in turn, so that the minimum is not at rounding level), are
// fitted back to it from the starting model (nothing given but theta0, n
// and Z).
TEST(ThermalFit, RecoversExactDataFarFromTref) {
  ThermalModel mgd = baseModel(ThermalFamily::Mgd, 300, 2, 4);
  mgd.iso.p = {74.7, 160, 4.1, 0};
  eos::applyImpliedValues(mgd.iso);
  mgd.theta0 = 760;
  mgd.gamma0 = 1.5;
  mgd.q = 1.2;
  ThermalModel ex = baseModel(ThermalFamily::Expansion, 298.15);
  ex.iso.p = {403.0, 125, 4.6, 0};
  eos::applyImpliedValues(ex.iso);
  ex.alpha0 = 2.5e-5;
  ex.alpha1 = 3e-9;
  ex.dKdT = -0.02;
  for (const ThermalModel& truth : {mgd, ex}) {
    Rows rows;
    for (double T : {1200.0, 1500.0, 1800.0, 2100.0}) {
      for (double x : {0.99, 0.96, 0.93, 0.9, 0.87}) {
        const double V = x * truth.iso.p.Vo;
        rows.P.push_back(eos::pressure(truth, V, T) + 1e-5 * static_cast<double>(static_cast<int>(rows.P.size() % 3) - 1));
        rows.V.push_back(V);
        rows.T.push_back(T);
        rows.sigP.push_back(0);
        rows.sigV.push_back(0);
        rows.sigT.push_back(0);
      }
    }
    Staged s;
    s.start = truth;
    const bool mgdFamily = truth.family == ThermalFamily::Mgd;
    for (int i = 0; i < eos::kThermalParamCount; ++i) {
      const auto k = static_cast<ThermalParam>(i);
      if (!mgdFamily) s.start[k] = k == ThermalParam::Vo || k == ThermalParam::Ko ? 1.0 : 0.0;
    }
    if (mgdFamily) {
      s.start.iso.p = {1, 1, 0, 0};
      s.start.gamma0 = s.start.q = 0;
      mark(s.known, {ThermalParam::theta0});
      mark(s.options.refine, {ThermalParam::gamma0, ThermalParam::q});
    } else {
      mark(s.options.refine, {ThermalParam::alpha0, ThermalParam::alpha1, ThermalParam::dKdT});
    }
    mark(s.options.refine, {ThermalParam::Vo, ThermalParam::Ko, ThermalParam::Kp});
    const eos::ThermalFitResult r = fitFromData(s, rows);
    ASSERT_EQ(r.status, eos::MinimiserStatus::Converged) << static_cast<int>(truth.family);
    for (int i = 0; i < eos::kThermalParamCount; ++i) {
      if (!s.options.refine[i]) continue;
      const auto k = static_cast<ThermalParam>(i);
      EXPECT_NEAR(r.model[k], truth[k], 1e-4 * std::fabs(truth[k])) << eos::thermalParamName(k);
    }
  }
}

// Two samples of one material, measured on two scales whose zero-pressure
// volumes differ (74.7 and 75.1): a joint fit with a Vo per set recovers both
// and the shared parameters; the one-set joint fit is fitThermal itself.
TEST(ThermalFit, JointFitsShareAllButTheirOwnParameters) {
  ThermalModel truth = baseModel(ThermalFamily::Mgd, 300, 2, 4);
  truth.iso.p = {74.7, 160, 4.1, 0};
  eos::applyImpliedValues(truth.iso);
  truth.theta0 = 760;
  truth.gamma0 = 1.5;
  truth.q = 1.2;
  ThermalModel other = truth;
  other.iso.p.Vo = 75.1;
  Rows rows[2];
  for (int s = 0; s < 2; ++s) {
    const ThermalModel& m = s == 0 ? truth : other;
    for (double T : {300.0, 1200.0, 2000.0}) {
      for (double x : {0.99, 0.95, 0.91, 0.87}) {
        const double V = x * m.iso.p.Vo;
        rows[s].P.push_back(eos::pressure(m, V, T) + 1e-5 * static_cast<double>(static_cast<int>(rows[s].P.size() % 3) - 1));
        rows[s].V.push_back(V);
        rows[s].T.push_back(T);
        rows[s].sigP.push_back(0);
        rows[s].sigV.push_back(0);
        rows[s].sigT.push_back(0);
      }
    }
  }
  const eos::ThermalData sets[2] = {rows[0].data(), rows[1].data()};
  eos::ThermalFitOptions o;
  mark(o.refine, {ThermalParam::Vo, ThermalParam::Ko, ThermalParam::Kp, ThermalParam::gamma0, ThermalParam::q});
  bool perSet[eos::kThermalParamCount] = {};
  perSet[static_cast<int>(ThermalParam::Vo)] = true;
  ThermalModel start = truth;
  start.iso.p = {74.9, 150, 4.0, 0};
  start.gamma0 = 1.3;
  start.q = 1.0;
  const eos::ThermalJointFitResult r = eos::fitThermalSets(start, sets, o, perSet);
  ASSERT_EQ(r.status, eos::MinimiserStatus::Converged);
  ASSERT_EQ(r.models.size(), 2u);
  EXPECT_NEAR(r.models[0].iso.p.Vo, 74.7, 1e-5);
  EXPECT_NEAR(r.models[1].iso.p.Vo, 75.1, 1e-5);
  for (ThermalParam k : {ThermalParam::Ko, ThermalParam::Kp, ThermalParam::gamma0, ThermalParam::q}) {
    EXPECT_EQ(r.models[0][k], r.models[1][k]) << eos::thermalParamName(k);
    EXPECT_NEAR(r.models[0][k], truth[k], 1e-4 * std::fabs(truth[k])) << eos::thermalParamName(k);
  }
  // Columns: four shared, then Vo of each set; 12 + 12 points less 6 parameters.
  ASSERT_EQ(r.columns.size(), 6u);
  EXPECT_EQ(r.columns[4].set, 0);
  EXPECT_EQ(r.columns[5].set, 1);
  EXPECT_EQ(r.dof, 24 - 6);
  EXPECT_EQ(r.Pcalc[1].size(), 12u);
  const eos::ThermalFitResult one = eos::fitThermal(start, sets[0], o);
  const eos::ThermalJointFitResult alone = eos::fitThermalSets(start, std::span(sets, 1), o, nullptr);
  EXPECT_EQ(one.model.iso.p.Vo, alone.models[0].iso.p.Vo);
  EXPECT_EQ(one.covariance, alone.covariance);
}

// v weighting with a sigma of T: at the end each weight is 1/(dPV^2 + dPT^2)
// of the final model (the fixed point), with dPT from the sigma of T.
TEST(ThermalFit, WeightsWithSigmaOfTemperatureAreThoseOfTheEnd) {
  const PublishedFit& c = publishedFits()[1];
  PublishedFit v = c;
  v.weighting = eos::ThermalWeighting::SigmaV;
  const Rows rows = readPvt(c.file);
  const eos::ThermalFitResult r = fitPublished(v, rows);
  ASSERT_EQ(r.status, eos::MinimiserStatus::Converged);
  for (std::size_t i = 0; i < rows.P.size(); ++i) {
    const double P = eos::pressure(r.model, rows.V[i], rows.T[i]);
    const double dPV = eos::pressure(r.model, rows.V[i] + rows.sigV[i], rows.T[i]) - P;
    const double dPT = eos::pressure(r.model, rows.V[i], rows.T[i] + rows.sigT[i]) - P;
    EXPECT_NEAR(r.weight[i], 1.0 / (dPV * dPV + dPT * dPT), 1e-9 * r.weight[i]) << i;
    // sigma T of 200 K outweighs sigma V: dPT is most of the variance.
    EXPECT_GT(dPT * dPT, dPV * dPV);
  }
}

// Propagated sigmas of V, K, K' and alpha at (P, T) and of P at (V, T)
// against a Monte-Carlo of models drawn from the fit's covariance.
TEST(ThermalFit, PropagatedSigmasAgreeWithMonteCarlo) {
  const PublishedFit& c = publishedFits()[4];  // theta0, gamma0, q refined
  const eos::ThermalFitResult r = fitPublished(c, readPvt(c.file));
  ASSERT_EQ(r.status, eos::MinimiserStatus::Converged);
  const std::size_t k = r.names.size();
  Eigen::MatrixXd C(k, k);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < k; ++j) C(i, j) = r.covariance[i * k + j];
  const Eigen::MatrixXd L = Eigen::LLT<Eigen::MatrixXd>(C).matrixL();
  const double P = 25.0, T = 1900.0, V = 222.0;
  const eos::ThermalStateAtPressure s = eos::stateAtPressure(r, P, T);
  const eos::ValueWithSigma p = eos::pressureWithSigma(r, V, T);
  ASSERT_TRUE(s.found);
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  constexpr int kDraws = 20000;
  double sum[5] = {}, sum2[5] = {};
  for (int draw = 0; draw < kDraws; ++draw) {
    Eigen::VectorXd z(k);
    for (std::size_t j = 0; j < k; ++j) z(static_cast<Eigen::Index>(j)) = normal(rng);
    // Small excursions (the covariance scaled by 1e-4, the sigmas back by 1e2)
    // keep the Monte-Carlo in the linear regime it is compared with.
    const Eigen::VectorXd shift = 1e-2 * (L * z);
    ThermalModel m = r.model;
    for (std::size_t j = 0; j < k; ++j) m[r.names[j]] += shift(static_cast<Eigen::Index>(j));
    const double v = *eos::volumeAtPressure(m, P, T);
    const double q[5] = {v, eos::bulkModulus(m, v, T), eos::bulkModulusDerivative(m, v, T),
                         eos::thermalExpansion(m, P, T), eos::pressure(m, V, T)};
    for (int i = 0; i < 5; ++i) {
      sum[i] += q[i];
      sum2[i] += q[i] * q[i];
    }
  }
  const double sigma[5] = {s.V.sigma, s.K.sigma, s.Kp.sigma, s.alpha.sigma, p.sigma};
  for (int i = 0; i < 5; ++i) {
    const double mean = sum[i] / kDraws;
    const double sd = 1e2 * std::sqrt(std::max(0.0, sum2[i] / kDraws - mean * mean));
    // 20000 draws: the sample sigma is good to about 1 % (3 % at 3 sigma).
    EXPECT_NEAR(sigma[i], sd, 0.03 * sd) << i;
  }
}

// A Gaussian prior pulls its parameter towards the value by the weight of
// its sigma: a tight one holds it there (a prior observation with weight
// 1/sigma^2), a loose one leaves the fit as it was.
TEST(ThermalFit, PriorsWeighTheirParameter) {
  PublishedFit c = publishedFits()[4];  // theta0, gamma0, q refined
  const Rows rows = readPvt(c.file);
  const eos::ThermalFitResult free = fitPublished(c, rows);
  ASSERT_EQ(free.status, eos::MinimiserStatus::Converged);
  struct Case {
    double sigma;
    double qWithin;  // of the free fit's q, or of the prior's value
    bool nearPrior;
  };
  for (const Case& k : {Case{1e-6, 1e-5, true}, Case{1e6, 1e-6, false}}) {
    Staged s;
    s.start = baseModel(c.family, 300, c.natoms, 4);
    for (const auto& [p, v] : c.fixed) {
      s.start[p] = v;
      s.known[static_cast<int>(p)] = true;
    }
    s.start.theta0 = 1000;
    s.known[static_cast<int>(ThermalParam::theta0)] = true;
    mark(s.options.refine, {ThermalParam::theta0, ThermalParam::gamma0, ThermalParam::q});
    s.options.priors.push_back({ThermalParam::q, 1.5, k.sigma});
    const eos::ThermalFitResult r = fitFromData(s, rows);
    ASSERT_EQ(r.status, eos::MinimiserStatus::Converged) << k.sigma;
    if (k.nearPrior) {
      EXPECT_NEAR(r.model.q, 1.5, k.qWithin);
      EXPECT_LT(r.esd[static_cast<int>(ThermalParam::q)], 1e-5);
    } else {
      EXPECT_NEAR(r.model.q, free.model.q, k.qWithin * std::fabs(free.model.q) + 1e-7);
    }
  }
}

TEST(ThermalFit, RefusesParametersTheModelHasNot) {
  const Rows rows = readPvt("mgo_dewaele2000_heated.csv");
  ThermalModel m = baseModel(ThermalFamily::Mgd, 300, 2, 4);
  m.iso.p = {74.71, 161, 3.94, 0};
  m.theta0 = 800;
  m.gamma0 = 1.45;
  m.q = 1;
  struct Case {
    const char* why;
    ThermalParam refined;
    bool prior;
  };
  for (const Case& c : {Case{"expansion parameter", ThermalParam::alpha0, false},
                        Case{"implied Kpp", ThermalParam::Kpp, false}, Case{"prior on a fixed one", ThermalParam::q, true}}) {
    eos::ThermalFitOptions o;
    o.refine[static_cast<int>(c.refined)] = !c.prior;
    if (c.prior) {
      o.refine[static_cast<int>(ThermalParam::gamma0)] = true;
      o.priors.push_back({ThermalParam::q, 1.0, 0.1});
    }
    EXPECT_EQ(eos::fitThermal(m, rows.data(), o).status, eos::MinimiserStatus::InvalidStart) << c.why;
  }
}

}  // namespace
