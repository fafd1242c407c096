// The array kernels of isotherm_arrays.cpp, one set per instruction set,
// each compiled in a file of its own with that set's flags (kernels_*.cpp).
// Only the dispatcher, after checking the CPU, may call them. Pointers, not
// spans: nothing inline and shared with the rest of the library is
// instantiated in those files, so no function compiled for a wider set can
// stand in for the baseline one at link time.
#pragma once

#include <cstddef>

#include "../isotherm_forms.h"

namespace eos::detail {

// Scalar pieces the kernels call lane by lane (Murnaghan's series), defined
// in the baseline file.
double expm1RatioScalar(double t);
double exponentialMomentScalar(double t);

#define EOS_DECLARE_KERNELS(isa)                                                                          \
  namespace isa {                                                                                       \
  void pressures(const Shape& s, double Vo, const double* V, double* P, std::size_t n);                 \
  void bulkModuli(const Shape& s, double Vo, const double* V, double* K, std::size_t n);                \
  void pressureTerms(const Shape& s, double Vo, const double* V, PressureTerms* t, std::size_t n);      \
  /* V at each P from Newton steps in all lanes; lanes it cannot settle get unsettled[i] = 1 (and  */   \
  /* are left to the scalar solve).                                                                */   \
  void volumes(const Shape& s, double Vo, double guessKp, bool murnaghan, const double* P, double* V,   \
               unsigned char* unsettled, std::size_t n);                                                \
  }

EOS_DECLARE_KERNELS(sse4)
EOS_DECLARE_KERNELS(avx2)
EOS_DECLARE_KERNELS(avx512)

#undef EOS_DECLARE_KERNELS

}  // namespace eos::detail
