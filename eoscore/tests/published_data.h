// The published data sets of examples/ and the corundum a axis, as the
// tests of the starting model and of the fit's leading cycles read them.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "eos_test_support.h"
#include "eoscore/fit.h"

namespace eoscore::testing_support {

struct Observations {
  std::string name;
  std::vector<double> P, V, sigP, sigV;
  Weighting weighting = Weighting::Unit;
  FitData data() const { return {P, V, sigP, sigV}; }
};

// A data file of examples/ (four fields of ten columns: P, V, sigma P, sigma
// V; a sigma of 0 is not given), weighted by the sigmas it gives.
inline Observations readExample(const std::string& file) {
  Observations o;
  o.name = file;
  const std::string path = std::string(EXAMPLES_DIR) + "/" + file;
  std::ifstream in(path);
  if (!in) ADD_FAILURE() << "cannot open the published data set " << path;
  std::string line;
  while (std::getline(in, line)) {
    line.resize(40, ' ');
    o.P.push_back(std::stod(line.substr(0, 10)));
    o.V.push_back(std::stod(line.substr(10, 10)));
    o.sigP.push_back(std::stod(line.substr(20, 10)));
    o.sigV.push_back(std::stod(line.substr(30, 10)));
  }
  bool anySigP = false;
  bool anySigV = false;
  for (std::size_t i = 0; i < o.P.size(); ++i) {
    anySigP = anySigP || o.sigP[i] > 1e-5;
    anySigV = anySigV || o.sigV[i] > 1e-5;
  }
  o.weighting = anySigP && anySigV ? Weighting::Both : anySigV ? Weighting::SigmaV : Weighting::Unit;
  return o;
}

// Corundum's a axis (Dewaele and Torrent, Phys. Rev. B 88 (2013) 064107,
// table I): pressure in GPa and a in angstrom, fitted as a^3.
inline Observations corundumCellEdges() {
  const double rows[][2] = {
      {22.7, 4.645},   {28.8, 4.62},    {49.1, 4.54},    {54.9, 4.523},   {63.2, 4.499},   {69.2, 4.482},
      {74.6, 4.471},   {79.3, 4.451},   {91.4, 4.424},   {97.5, 4.411},   {103.8, 4.4},    {109.4, 4.388},
      {115.6, 4.37},   {122.2, 4.352},  {129.5, 4.343},  {136.3, 4.329},  {144.0, 4.314},  {148.0, 4.306},
      {153.0, 4.293},  {159.0, 4.283},  {165.0, 4.275},  {22.2, 4.6508},  {29.3, 4.6195},  {32.0, 4.6072},
      {36.7, 4.5894},  {42.0, 4.5687},  {50.6, 4.5399},  {55.3, 4.5267},  {59.8, 4.5122},  {66.3, 4.4926},
      {72.4, 4.476},   {77.3, 4.4637},  {82.3, 4.4513},  {1.32, 4.7524},  {1.9, 4.7509},   {2.4, 4.7481},
      {3.45, 4.7436},  {3.85, 4.7412},  {5.9, 4.7301},   {7.25, 4.7222},  {8.9, 4.7088},   {11.0, 4.7003},
      {12.55, 4.6897}, {15.65, 4.675},  {17.7, 4.6656},  {20.2, 4.6546},  {22.8, 4.6433},  {25.1, 4.6338},
      {27.6, 4.6222},  {30.2, 4.6133},  {32.5, 4.604},   {36.0, 4.5896},  {0.56, 4.7565}};
  Observations o;
  o.name = "corundum a axis";
  for (const auto& r : rows) {
    o.P.push_back(r[0]);
    o.V.push_back(r[1] * r[1] * r[1]);
  }
  return o;
}

inline std::vector<Observations> dataSets() {
  return {readExample("sample_bm3.dat"), readExample("stishovite_nishihara2005.dat"),
          readExample("stishovite_andrault2003.dat"), readExample("corundum_dewaele2013.dat"),
          corundumCellEdges()};
}

// Every parameter the type and order free refined, with `weighting`.
inline FitOptions optionsFor(const TypeOrder& to, Weighting weighting) {
  FitOptions o;
  const int freed = (to.type == kMurnaghan || to.type == kVinet) ? std::min(to.order, 3) : to.order;
  for (int k = 0; k < freed; ++k) o.refine[k] = 1;
  o.weighting = weighting;
  return o;
}

}  // namespace eoscore::testing_support
