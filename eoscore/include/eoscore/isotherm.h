// Isothermal equations of state in full double precision: the model record,
// implied parameters, P(V), K, K', the parameter derivatives of P, the volume
// at a pressure, strain, normalised pressure and the integral of V dP.
//
// This is the arithmetic of everything but the console and the calculator
// (which keep eoscore/eoscore.h and its single-precision constants). Every
// formula is computed in a form that stays accurate where it is a small
// difference: with L = ln(Vo/V) = log1p((Vo - V)/V) (Vo - V is exact near
// Vo), the Eulerian strain is expm1(2L/3)/2, 1 - (V/Vo)^(1/3) is
// -expm1(-L/3) and (V/Vo)^(1/3) is exp(-L/3) (each its own function), the
// Murnaghan x^Kp - 1 is expm1(Kp L); constants are exact doubles (35/9,
// 19/36 as written). K and K' are closed forms. Over V/Vo 0.55-1.15 results
// are within a few units in the last place of the formulas evaluated exactly
// (checked against 60-digit values: all within about 1e-15 relative); below
// (to V/Vo = 1e-9) within a few 1e-15, as sensitive to the last bit of L as
// |Kp L| times. Not bit for bit across machines: they go through libm's exp,
// log, expm1 and log1p.
//
// Units are the caller's own and are never converted: volumes in the units of
// the data, pressures and Ko in its pressure units, Kp dimensionless, Kpp in
// inverse pressure units. Every volume is volume-like: for a cell-edge model
// (`linear`) it is the cube of the edge, and Vo holds ao^3; no function here
// looks at `linear`.
//
// Every function is pure: no state, no input or output, no allocation, no
// exceptions; safe to call from many threads at once. Outside its domain a
// function returns NaN or std::nullopt, never a plausible number.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace eos {

enum class EosType { Murnaghan, BirchMurnaghan, Vinet, NaturalStrain };

// Parameter slots, in the order the orders free them.
enum class Param : int { Vo = 0, Ko = 1, Kp = 2, Kpp = 3 };
inline constexpr int kParamCount = 4;
inline constexpr Param kAllParams[kParamCount] = {Param::Vo, Param::Ko, Param::Kp, Param::Kpp};

// The four parameters by name (p.Ko) or by slot (p[Param::Ko]).
struct Parameters {
  double Vo = 0.0, Ko = 0.0, Kp = 0.0, Kpp = 0.0;

  constexpr double& operator[](Param k) {
    switch (k) {
      case Param::Vo: return Vo;
      case Param::Ko: return Ko;
      case Param::Kp: return Kp;
      default: return Kpp;
    }
  }
  constexpr double operator[](Param k) const { return const_cast<Parameters&>(*this)[k]; }
  friend constexpr bool operator==(const Parameters&, const Parameters&) = default;
};

// A set of parameter slots (the refined ones of a fit, the implied ones of an
// order, ...).
class ParamMask {
 public:
  constexpr ParamMask() = default;
  constexpr ParamMask(std::initializer_list<Param> params) {
    for (Param k : params) set(k);
  }
  // Every slot, or the first n slots (Vo, Ko, ... in slot order).
  static constexpr ParamMask allSlots() { return firstSlots(kParamCount); }
  static constexpr ParamMask firstSlots(int n) {
    ParamMask m;
    for (int i = 0; i < n && i < kParamCount; ++i) m.set(kAllParams[i]);
    return m;
  }

  constexpr ParamMask& set(Param k, bool on = true) {
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(k));
    bits_ = static_cast<std::uint8_t>(on ? bits_ | bit : bits_ & ~bit);
    return *this;
  }
  constexpr ParamMask& reset(Param k) { return set(k, false); }
  constexpr bool test(Param k) const { return (bits_ >> static_cast<int>(k)) & 1u; }
  constexpr int count() const {
    int n = 0;
    for (Param k : kAllParams) n += test(k) ? 1 : 0;
    return n;
  }
  constexpr bool all() const { return count() == kParamCount; }
  constexpr bool none() const { return bits_ == 0; }
  // Position of slot k among the set slots in slot order (its row in a
  // packed gradient or covariance), -1 when k is not set.
  constexpr int position(Param k) const {
    if (!test(k)) return -1;
    int n = 0;
    for (int i = 0; i < static_cast<int>(k); ++i) n += test(kAllParams[i]) ? 1 : 0;
    return n;
  }
  constexpr ParamMask operator&(ParamMask o) const { return fromBits(bits_ & o.bits_); }
  constexpr ParamMask operator|(ParamMask o) const { return fromBits(bits_ | o.bits_); }
  constexpr ParamMask operator~() const { return fromBits(~bits_ & 0xFu); }
  friend constexpr bool operator==(ParamMask, ParamMask) = default;

 private:
  static constexpr ParamMask fromBits(unsigned b) {
    ParamMask m;
    m.bits_ = static_cast<std::uint8_t>(b & 0xFu);
    return m;
  }
  std::uint8_t bits_ = 0;
};

// An isothermal EoS. `order` counts the free parameters in slot order; the
// others take the values the lower-order EoS implies (applyImpliedValues).
// Orders: Murnaghan 3; Birch-Murnaghan and Natural Strain 2, 3, 4; Vinet 2,
// 3. The parameters each type and order reads:
//   Murnaghan        Vo, Ko, Kp (Kp = 0 is the limit of a constant modulus);
//   Birch-Murnaghan  Vo, Ko; Kp from order 3; Kpp at order 4;
//   Vinet            Vo, Ko; Kp at order 3 (order 2 is Kp = 1); never Kpp;
//   Natural Strain   Vo, Ko; Kp from order 3; Kpp at order 4.
// A parameter the order implies is never read, whatever it holds.
struct Isotherm {
  EosType type = EosType::BirchMurnaghan;
  int order = 3;
  bool linear = false;  // cell-edge model: Vo holds ao^3, all volumes are volume-like
  Parameters p;
  friend constexpr bool operator==(const Isotherm&, const Isotherm&) = default;
};

// True when the type offers the order (see Isotherm).
bool hasOrder(EosType type, int order);

// The slots the type and order imply rather than free: Kp at order 2
// (Birch-Murnaghan 4, Vinet 1, Natural Strain 2), Kpp below order 4 and for
// Murnaghan and Vinet at every order. Empty for an order the type does not
// offer.
ParamMask impliedParameters(const Isotherm& m);

// Sets the implied slots to their values: Birch-Murnaghan Kp = 4 at order 2
// and Kpp = -((Kp - 3)(Kp - 4) + 35/9)/Ko below order 4; Vinet Kp = 1 at
// order 2 and Kpp = -((Kp/2)^2 + Kp/2 - 19/36)/Ko; Natural Strain Kp = 2 at
// order 2 and Kpp = -((Kp - 2)^2 + (Kp - 2) + 1)/Ko below order 4; Murnaghan
// Kpp = 0. Exact double constants. Writes only the implied slots; Ko = 0
// gives an infinite or NaN Kpp.
void applyImpliedValues(Isotherm& m);

// What evaluation and fitting need of a model: an order its type offers,
// Vo > 0, Ko > 0 and all four parameters finite. Every function below
// returns NaN (or std::nullopt) for a model that is not usable.
bool isUsable(const Isotherm& m);

// Pressure P(V) at volume V (finite, > 0), in the units of Ko; P(Vo) = 0.
// NaN outside that domain. One closed form: about 3 libm calls.
double pressure(const Isotherm& m, double V);

// Bulk modulus K = -V dP/dV at volume V, in the units of Ko, closed form.
// NaN where pressure is.
double bulkModulus(const Isotherm& m, double V);

// K' = dK/dP at volume V, dimensionless, closed form; Kp at V = Vo (4, 1 and
// 2 at order 2). NaN where pressure is; not finite where K = 0 (the end of
// the branch through Vo).
double bulkModulusDerivative(const Isotherm& m, double V);

// P, dP/dV and the partial derivatives of P in each parameter at volume V,
// from one evaluation. dP holds the derivative of P as the model computes it:
// 0 for a slot the order implies (P does not read it there). dP[Vo] is
// K/Vo. All NaN where pressure is.
struct PressureTerms {
  double P = 0.0, dPdV = 0.0;
  Parameters dP;
};
PressureTerms pressureTerms(const Isotherm& m, double V);

// The volume at pressure P on the branch of P(V) through Vo (the interval
// around Vo on which K > 0), to a few units in the last place; Vo exactly at
// P = 0. std::nullopt when no volume of that branch has the pressure (P
// beyond its maximum in compression or its minimum in tension), when P is not
// finite or the model is not usable. Murnaghan: closed form. Others:
// safeguarded Newton steps in ln V from the Murnaghan volume of Ko and Kp,
// typically 4-6 evaluations of P and K, at most 200 (when no volume exists).
std::optional<double> volumeAtPressure(const Isotherm& m, double P);

// The model's strain at volume V: Birch-Murnaghan f = ((Vo/V)^(2/3) - 1)/2,
// Natural Strain f = ln(Vo/V)/3, Vinet eta = (V/Vo)^(1/3). NaN for
// Murnaghan (no strain) and where pressure is NaN.
double strain(const Isotherm& m, double V);

// The volume at strain f, the inverse of strain; NaN where f has no volume
// (Birch-Murnaghan f <= -1/2, Vinet f <= 0), for Murnaghan and for a model
// that is not usable.
double volumeAtStrain(const Isotherm& m, double f);

// The model's normalised pressure at strain f: Ko (1 + alpha f + beta f^2)
// for Birch-Murnaghan (alpha = 3/2 (Kp - 4), beta = 3/2 (Ko Kpp + (Kp - 4)(Kp
// - 3) + 35/9)) and Natural Strain (alpha = 3/2 (Kp - 2), beta = 3/2 (Ko Kpp
// + (Kp - 2)^2 + (Kp - 2) + 1)), alpha from order 3, beta at order 4; Vinet
// ln H = ln Ko + 3/2 (Kp - 1)(1 - eta). NaN for Murnaghan and for a model that
// is not usable. For a point on the model it is normalisedPressureOf (below).
double normalisedPressure(const Isotherm& m, double f);

// The normalised pressure of a point (V, P) of the model's type relative to
// Vo: Birch-Murnaghan P / (3 f (1 + 2f)^(5/2)), Natural Strain P V / (3 f Vo),
// Vinet ln(P eta^2 / (3 (1 - eta))). NaN at V = Vo, where the Vinet logarithm
// has no value (P of the other sign than 1 - eta), for Murnaghan, and for V or
// Vo not finite and positive.
double normalisedPressureOf(EosType type, double Vo, double V, double P);

// The integral of V dP from 0 to P along the model (the Gibbs energy change
// at constant temperature), in volume x pressure units: P V(P) plus the
// closed-form integral of P dV from V(P) to Vo (Murnaghan: its own closed
// form). std::nullopt where volumeAtPressure is.
std::optional<double> volumeIntegral(const Isotherm& m, double P);

}  // namespace eos
