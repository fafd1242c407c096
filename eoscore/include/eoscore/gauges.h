// Optical pressure gauges: the pressure of a measured fluorescence or Raman
// line (ruby R1, Sm:SrB4O7, the diamond anvil's Raman edge), and the line at
// a pressure. All are defined as P(line); their inverses are closed forms.
//
// P in GPa; lines in the gauge's own unit (nm for wavelengths, cm^-1 for
// wavenumbers). Pure and thread-safe; NaN or an empty optional on failure.
#pragma once

#include <optional>
#include <string>

namespace eos {

enum class GaugeForm {
  PowerLaw,   // P = (A/B) [(L/L0)^B - 1]
  Quadratic,  // P = A s (1 + B s), s = (L - L0)/L0
  Holzapfel,  // P = A/(B + C) [exp((B + C)/C (1 - (L0/L)^C)) - 1]
  Rational,   // P = A d (1 + B d)/(1 + C d), d = L - L0 in the line's unit (not relative)
};

// What is measured: a wavelength or a wavenumber.
enum class LineKind { Wavelength, Wavenumber };

struct OpticalGauge {
  std::string id;         // e.g. "ruby-Shen2020"
  std::string material;   // "ruby R1": gauges of one material share their line
  std::string reference;
  std::string doi;
  std::string uncertainty;
  std::string notes;
  GaugeForm form = GaugeForm::PowerLaw;
  double A = 0, B = 0, C = 0;
  LineKind kind = LineKind::Wavelength;
  double line0 = 0;       // the reference line of the scale (at ambient pressure)
  std::string unit;       // "nm" or "cm-1"
  double Pmin = 0, Pmax = 0;  // stated validity
};

// P at line L against the reference L0 (the scale's own when L0 is not
// given), with dP/dL. NaN for L < L0 (a line below its reference), L0 <= 0
// or NaN input; P(L0) = 0.
struct GaugePressure {
  double P = 0, dPdLine = 0;
};
GaugePressure gaugePressure(const OpticalGauge& g, double line, double line0);
GaugePressure gaugePressure(const OpticalGauge& g, double line);

// The line at pressure P >= 0 against reference L0; empty for P < 0 or where
// the form has no line (beyond the pole of a rational form).
std::optional<double> gaugeLine(const OpticalGauge& g, double P, double line0);

}  // namespace eos
