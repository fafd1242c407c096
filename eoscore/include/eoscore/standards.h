// Pressure standards: the P-V-T equations of state of calibrant materials
// (an isotherm at a reference temperature and a thermal pressure), their
// volumes in the bases publications use, and cell edges from d-spacings.
//
// Units throughout: P in GPa, T in K, V in cubic angstroms per conventional
// cell (Z formula units of n atoms each) unless a function says otherwise.
// Every function is pure and thread-safe; failures are NaN or an empty
// optional, never a plausible number.
#pragma once

#include <optional>
#include <string>

namespace eos {

// The isotherm at Tref. Both forms use V0, K0, K' with K'' implied.
//   Vinet:  P = 3 K0 (1 - x)/x^2 exp(1.5 (K' - 1)(1 - x)), x = (V/V0)^(1/3)
//   BM3:    P = 3 K0 f (1 + 2f)^(5/2) [1 + 1.5 (K' - 4) f], f = ((V0/V)^(2/3) - 1)/2
enum class StandardIsotherm { Vinet, BirchMurnaghan3 };

// How the pressure departs from the isotherm away from Tref.
enum class ThermalForm {
  None,      // a room-temperature isotherm: only Tref is accepted
  Linear,    // P = P_iso(V) + alphaK (T - Tref)
  Anderson,  // P = P_iso(V) + [alphaK + dKdT ln(V0/V)] (T - Tref)
  Mgd,       // Mie-Grueneisen-Debye: P_iso(V) + gamma/Vm [E(theta, T) - E(theta, Tref)] (+ extra terms)
};

// The Grueneisen parameter gamma(x) and Debye temperature theta(x), x = V/V0,
// of a Mie-Grueneisen-Debye standard. Each is a published law; only `Fei`
// is not the integral of gamma = -dln(theta)/dln(V).
enum class GammaLaw {
  PowerLaw,   // gamma = gamma0 x^q, theta = theta0 exp((gamma0 - gamma)/q)
  Fei,        // gamma = gamma0 x^q, theta = theta0 x^(-gamma) (the Debye-temperature law as printed)
  Tange,      // gamma = gamma0 [1 + a (x^b - 1)], theta = theta0 x^(-(1-a) gamma0) exp((gamma0 - gamma)/b)
  Speziale,   // q = q0 x^q1: gamma = gamma0 exp[(q0/q1)(x^q1 - 1)],
              //   ln(theta/theta0) = -(gamma0/q1) e^(-q0/q1) [Ei(q0 x^q1/q1) - Ei(q0/q1)]
  Altshuler,  // gamma = gammaInf + (gamma0 - gammaInf) x^beta,
              //   theta = theta0 x^(-gammaInf) exp[(gamma0 - gammaInf)(1 - x^beta)/beta]
};

struct ThermalParameters {
  ThermalForm form = ThermalForm::None;
  GammaLaw law = GammaLaw::PowerLaw;
  double theta0 = 0, gamma0 = 0;   // K, dimensionless
  double q = 0;                    // PowerLaw, Fei
  double a = 0, b = 0;             // Tange
  double q0 = 0, q1 = 0;           // Speziale
  double gammaInf = 0, beta = 0;   // Altshuler
  // Altshuler's intrinsic anharmonic and electronic terms:
  // P = 1.5 n R (a0 m x^m + e0 g x^g) (T^2 - Tref^2) / Vm, a0 and e0 in 1/K.
  double a0 = 0, m = 0, e0 = 0, g = 0;
  // The Debye energy is multiplied by this (a paper that took 3R per gram
  // from a measured heat capacity rather than from R).
  double energyScale = 1;
  double alphaK = 0;  // Linear, Anderson: GPa/K
  double dKdT = 0;    // Anderson: (dK_T/dT) at constant V, GPa/K
};

// The crystal structure decides which reflections exist and how a cell edge
// gives the cell volume. Cubic ones: V = a^3.
enum class Lattice { Fcc, Bcc, B1, B2, Hcp };

// The ranges the publication states; a value outside is computed and flagged.
struct ValidityRange {
  double Pmin = 0, Pmax = 0, Tmin = 0, Tmax = 0;
};

struct PressureStandard {
  std::string id;           // material-authorYEAR, e.g. "Au-Fei2007"
  std::string material;     // "Au", "NaCl-B2": standards of one material share volumes
  std::string reference;    // authors, year, journal, table
  std::string doi;          // may be empty
  std::string uncertainty;  // how the publication states its errors ("95 %", "1 sigma", ...)
  std::string notes;        // bases, misprints, how the law differs from others'
  Lattice lattice = Lattice::Fcc;
  StandardIsotherm isotherm = StandardIsotherm::Vinet;
  double V0 = 0;  // A^3 per conventional cell, at Tref
  double K0 = 0, Kp = 0;
  double Z = 1;   // formula units per cell
  double n = 1;   // atoms per formula unit
  double Tref = 300;
  ThermalParameters thermal;
  ValidityRange validity;
};

// The volume units of the command line and the data file. A3/atom divides
// the cell by Z n atoms; cm3/mol is per mole of formula units.
enum class VolumeUnit { A3PerCell, A3PerAtom, Cm3PerMol, Bohr3PerAtom };

// Converts a volume in `unit` to A^3 per cell of standard `s`, and back.
double volumeToCell(const PressureStandard& s, double v, VolumeUnit unit);
double volumeFromCell(const PressureStandard& s, double V, VolumeUnit unit);

// Molar volume in cm^3 per mole of formula units of a cell volume V (A^3).
double molarVolume(const PressureStandard& s, double V);

// The pressure of standard `s` at cell volume V and temperature T, with its
// analytic partial derivatives. P is NaN for V <= 0, T <= 0 with a thermal
// model, T other than Tref without one (see acceptsTemperature), or NaN input.
struct StandardPressure {
  double P = 0;
  double dPdV = 0;  // GPa per A^3 of the cell, at constant T
  double dPdT = 0;  // GPa/K at constant V; 0 without a thermal model
};
StandardPressure standardPressure(const PressureStandard& s, double V, double T);

// Whether `s` can be evaluated at T: any T > 0 with a thermal model; only
// Tref (within 1e-9 K) for a room-temperature isotherm.
bool acceptsTemperature(const PressureStandard& s, double T);

// The cell volume at which `s` has pressure P at temperature T, on the branch
// through V0 (where dP/dV < 0). Empty where no such volume exists (beyond the
// branch's pressure minimum, or a temperature it does not accept). Newton steps
// inside a bracket, to a few units in the last place; about 10 evaluations.
std::optional<double> standardVolume(const PressureStandard& s, double P, double T);

// The Grueneisen parameter and Debye temperature of a law at x = V/V0, with
// d(gamma)/dx and d(ln theta)/dx.
struct GammaTheta {
  double gamma = 0, dGammaDx = 0, theta = 0, dLnThetaDx = 0;
};
GammaTheta gammaTheta(const ThermalParameters& t, double x);

// Reflections: whether (h k l) is observed in the structure (fcc and B1: h,
// k, l all odd or all even; bcc: h + k + l even; B2: any; not all zero).
// Hexagonal structures take no cell edge from one d-spacing: false.
bool reflectionAllowed(Lattice lattice, int h, int k, int l);

// The cubic cell edge from the d-spacing of (h k l): a = d sqrt(h^2 + k^2 + l^2).
double cellEdgeFromSpacing(double d, int h, int k, int l);

}  // namespace eos
