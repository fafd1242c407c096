// The console's and the calculator's equation-of-state arithmetic: EoS model
// record, pressure, moduli, strain, volume search, parameter derivatives and
// the volume integral, with the original program's exponents and constants
// held in single precision, so that every console and calculator result
// keeps its bits. Everything else (the batch commands, the Python module, the
// thermal models) computes in double precision with eoscore/isotherm.h and
// eoscore/propagation.h; the two agree to about 1e-7 relative.
//
// Units are the caller's own and are never converted: volumes in the units of
// the data, pressures and Ko in the pressure units of the data, Kp
// dimensionless, Kpp in inverse pressure units; they only need to be
// consistent. Every volume handed to or returned by these functions is
// volume-like: for a linear (cell-edge) model it is the cube of the cell edge,
// and Vo holds ao^3.
//
// Every function is pure: it depends only on its arguments, keeps no state,
// does no input or output, throws nothing and allocates nothing, so all are
// safe to call from many threads at once. None checks its arguments: outside
// the stated domain the result is NaN, infinite or meaningless, never a
// message. Types outside 1-4 are computed as Murnaghan by the pressure, volume
// and moduli functions, and give 0 (or no output) from the strain functions.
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

// An isothermal EoS. `order` (2, 3 or 4) counts the free parameters in the
// order Vo, Ko, Kp, Kpp; the rest take implied values (applyImpliedValues).
// Orders the programs offer: Murnaghan 3; Birch-Murnaghan and Natural Strain
// 2, 3, 4; Vinet 2, 3. `linear` is 1 for a cell-edge model (Vo = ao^3), which
// no function here looks at. The parameters each function reads:
//   Murnaghan        Vo, Ko, Kp at any order (never Kpp);
//   Birch-Murnaghan  Vo, Ko; Kp from order 3; Kpp at order 4;
//   Vinet            Vo, Ko, Kp at any order (Kp = 1 at order 2; never Kpp);
//   Natural Strain   Vo, Ko; Kp from order 3; Kpp at order 4.
struct EosModel {
  int type;
  int order;
  int linear;
  double Vo;
  double Ko;
  double Kp;
  double Kpp;
};

// Sets the parameters beyond the order to the values the lower-order EoS
// has: Birch-Murnaghan Kp = 4 at order 2 and Kpp = -((Kp-3)(Kp-4) + 35/9)/Ko
// below order 4; Vinet Kp = 1 at order 2 and Kpp = -((Kp/2)^2 + Kp/2 -
// 19/36)/Ko; Natural Strain Kp = 2 at order 2 and Kpp = -((Kp-2)^2 + (Kp-2) +
// 1)/Ko below order 4; Murnaghan (and any other type) Kpp = 0. At order 4
// Birch-Murnaghan and Natural Strain keep Kp and Kpp as they are, while Vinet
// and Murnaghan still set Kpp. Reads type, order, Ko and Kp; writes only Kp
// and Kpp.
// 35/9 and 19/36 are single-precision values, as the stored results have
// always been. Ko = 0 gives an infinite or NaN Kpp.
void applyImpliedValues(EosModel& m);

// True when Vo and Ko both reach 1.0E-5 (held in single precision,
// 9.999999747378752e-06). A NaN Vo or Ko passes the test.
bool parametersValid(const EosModel& m);

// Pressure P(V) at volume V > 0, in the pressure units of Ko. P(Vo) = 0.
// Closed form, one evaluation. V <= 0 is outside the domain (NaN for most
// types); a Murnaghan model with Kp = 0 gives NaN.
double pressureAtVolume(const EosModel& m, double V);

// Bulk modulus K = -V dP/dV at volume V > 0, in the units of Ko. Closed form
// for Birch-Murnaghan and Murnaghan (K = Ko + Kp P); for Vinet and Natural
// Strain a central difference of the pressure at V (1 -/+ 1.0E-4), two
// pressure evaluations, good to about seven significant figures under
// compression (fewer where K nears zero under tension).
double bulkModulusAtVolume(const EosModel& m, double V);

// K' = dK/dP at volume V > 0, dimensionless. Closed form for
// Birch-Murnaghan, Kp for Murnaghan; for Vinet and Natural Strain a central
// difference of central-difference moduli, six pressure evaluations, good to
// about seven significant figures under compression. At V = Vo a
// Birch-Murnaghan model gives Kp (order 3 and 4) or 4 (order 2).
double bulkModulusDerivativeAtVolume(const EosModel& m, double V);

// Strain f and normalised pressure F of an observed or typed point, from
// y = V/Vo > 0 and its pressure P, for type
//   2 Birch-Murnaghan  f = (y^(-2/3) - 1)/2,  F = P / (3 f (1 + 2f)^(5/2));
//   3 Vinet            f = y^(1/3),           F = ln(P f^2 / (3 (1 - f)));
//   4 Natural Strain   f = -ln(y)/3,          F = P y / (3 f).
// At y = 1 F is NaN (the strain has no F there). Vinet's F is NaN or -infinity
// where its logarithm has no value (P of the other sign than the strain, or
// P = 0). For type 1 and any other type neither output is written.
void strainAndNormalisedPressure(int type, double y, double P, double& f, double& F);

// The model's strain at volume V > 0, as strainAndNormalisedPressure defines
// it for the model's type (Vinet: (V/Vo)^(1/3)); 0 for type 1 and others.
double strainAtVolume(const EosModel& m, double V);

// The model's normalised pressure at strain f: Ko (1 + alpha f + beta f^2)
// for Birch-Murnaghan and Natural Strain (alpha from order 3, beta at order
// 4), ln Ko + 1.5 (Kp - 1)(1 - f) for Vinet; 0 for type 1 and others. For a
// point on the model it equals strainAndNormalisedPressure's F to rounding.
double normalisedPressureAtStrain(const EosModel& m, double f);

// The strain at which the model's normalised pressure is F, the inverse of
// normalisedPressureAtStrain. Returns 0 where F does not determine f: order
// 2, |alpha| below 1.0E-4, a fourth-order quadratic without a real root,
// Vinet with Kp = 1; and for type 1 and others. At order 4 the root that
// tends to the linear solution as beta vanishes.
double strainAtNormalisedPressure(const EosModel& m, double F);

// The volume at strain f, the inverse of strainAtVolume; 0 for type 1 and
// others. Not finite where the strain has no volume (Birch-Murnaghan
// f <= -1/2).
double volumeAtStrain(const EosModel& m, double f);

// The console's volume at pressure P: the Murnaghan closed form
// Vo (1 + Kp P/Ko)^(-1/Kp), otherwise a stepping search from 0.95 Vo in steps
// of 0.01 Vo with sign-change interpolation, which stops once
// |P - P(V)| <= |P| 1.0E-5 (so V is good to about five significant figures).
// Costs one pressure evaluation per trial volume, at most 10002 in all.
//
// It cannot fail visibly, and its failures look like results: after 10001
// trial volumes without convergence (P beyond the model's pressure maximum,
// and also P = 0 unless a trial lands exactly on Vo) it returns Vo; a trial
// volume where the pressure is not a number ends the search and returns that
// volume. A Murnaghan tension beyond -Ko/Kp gives NaN. The console's
// calculations depend on its exact results; for a volume to full precision,
// and to know whether one exists, use solveVolume (eoscore/uncertainty.h).
// findVolumeAtPressure (eoscore/volume_search.h) gives this very volume and
// says whether it is one; with a VolumeSearchCache, searches on one model
// share the pressures of their stepping phase.
double volumeAtPressure(const EosModel& m, double P);

// The partial derivatives of P(V) at volume V > 0 with respect to Vo, Ko, Kp
// and Kpp, in closed form for the model's type and order, into d (all four
// always); and the derivatives of the parameters whose refine flag is exactly
// 1, in parameter order, into derivs from its first position (later
// positions keep their values). The derivative in a parameter that the order
// implies (Kp at order 2, Kpp below order 4) is a formula for a parameter
// never refined there, not a derivative of P. Kp = 0 (Murnaghan) and Ko = 0
// (Birch-Murnaghan order 4) give values that are not finite.
void pressureDerivatives(const EosModel& m, const int refine[4], double V, double d[4], double derivs[4]);

// Converts a value and its ESD between cell edge and volume: toVolume gives
// a^3 and 3 a^2 esd; otherwise a value above 1.0E-5 gives V^(1/3) (the
// exponent held in single precision, good to about 1e-7 relative) and
// esd / (3 a^2), and a smaller value gives 0 and 0.
void convertLinearValue(double value, double esd, bool toVolume, double& out, double& outEsd);

// The integral of V dP from 0 to P along the model, in volume x pressure
// units, by Simpson extrapolation of trapezoid sums of volumeAtPressure (whose
// value at 0 is taken as Vo). `stages` receives the trapezoid stages used: 3
// to 40 when two successive estimates agree to 1.0E-6 relative (or are
// equal), 41 when they never do. Stage j costs 2^(j-2) volume searches;
// in all the stages stop, as not converged, once their searches pass about
// 2^24 pressure evaluations (about a second of work). Returns NaN (stages 41)
// when the volume at P comes back as Vo for P != 0 (no volume there), and
// the first estimate that is not finite, if any (stages 41). It does not
// look at `linear`: for a cell-edge model it integrates a^3 dP. With a
// VolumeSearchCache (eoscore/volume_search.h) the same, bit for bit, faster.
double volumeIntegral(const EosModel& m, double P, int& stages);

// One trapezoid stage of the volume integral to P: stage j = 1 sets s to
// P (V(P) + Vo)/2 and n to 1; stage j >= 2 adds n midpoints (n volume
// searches) to the s of stage j - 1 and doubles n. The caller keeps s and n
// between stages and runs them in order 1, 2, 3, ...; no bound on the work.
void trapezoidStage(const EosModel& m, double P, int j, double& s, int& n);

// The Murnaghan closed form of the integral of V dP from 0 to P:
// ((1 + P Kp/Ko)^(1 - 1/Kp) - 1) Vo Ko / (Kp - 1), from Vo, Ko and Kp
// whatever the type. Not finite at Kp = 1 or Kp = 0, NaN at a tension beyond
// -Ko/Kp.
double murnaghanVolumeIntegral(const EosModel& m, double P);

}  // namespace eoscore
