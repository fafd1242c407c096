// The equation-of-state library: EoS model record, pressure, moduli, strain,
// volume search, parameter derivatives and the volume integral.
#pragma once

namespace eoscore {

// EoS types by number.
inline constexpr int kMurnaghan = 1;
inline constexpr int kBirchMurnaghan = 2;
inline constexpr int kVinet = 3;
inline constexpr int kNaturalStrain = 4;

// Parameter labels (3 characters) in parameter order, and the label of the
// first parameter of a linear (cell-edge) model.
inline constexpr const char* kParameterLabels[4] = {"Vo ", "Ko ", "Kp ", "Kpp"};
inline constexpr const char* kLinearVolumeLabel = "ao ";

// Type names, 20 characters each, blank-filled, for types 1 to 4.
inline constexpr const char* kTypeNames[4] = {
    "Murnaghan           ", "Birch-Murnaghan     ", "Vinet               ",
    "Natural Strain      "};

struct EosModel {
  int type;
  int order;
  int linear;
  double Vo;
  double Ko;
  double Kp;
  double Kpp;
};

void applyImpliedValues(EosModel& m);
bool parametersValid(const EosModel& m);
double pressureAtVolume(const EosModel& m, double V);
double bulkModulusAtVolume(const EosModel& m, double V);
double bulkModulusDerivativeAtVolume(const EosModel& m, double V);
void strainAndNormalisedPressure(int type, double y, double P, double& f, double& F);
double strainAtVolume(const EosModel& m, double V);
double normalisedPressureAtStrain(const EosModel& m, double f);
double strainAtNormalisedPressure(const EosModel& m, double F);
double volumeAtStrain(const EosModel& m, double f);
double volumeAtPressure(const EosModel& m, double P);
void pressureDerivatives(const EosModel& m, const int refine[4], double V, double d[4], double derivs[4]);
void convertLinearValue(double value, double esd, bool toVolume, double& out, double& outEsd);
double volumeIntegral(const EosModel& m, double P, int& stages);
void trapezoidStage(const EosModel& m, double P, int j, double& s, int& n);
double murnaghanVolumeIntegral(const EosModel& m, double P);

}  // namespace eoscore
