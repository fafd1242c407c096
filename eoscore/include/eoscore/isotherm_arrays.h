// The double-precision isothermal EoS over arrays: P, K, the pressure terms
// of a fit and the volume at each pressure, with the CPU's vector units
// (SLEEF's 1-ulp exp, expm1 and log1p in SSE4, AVX2 or AVX-512 lanes, the
// widest the CPU offers, chosen when called) and, for long arrays, on all
// cores in fixed chunks.
//
// Murnaghan's EoS, whose forms have no vector version here, runs through
// the scalar functions (the same bits).
//
// Each element is computed on its own from the same stable forms as the
// scalar functions of isotherm.h, so a result does not depend on the thread
// count or on where the array is cut; it may differ from the scalar one, and
// from one instruction set to another, in the last bits: the vector
// functions round differently from the C library's, and the vector code
// fuses multiplies and adds where the CPU has FMA. The bound, checked by the
// tests against the scalar path and against high-precision references:
// kArrayUlps units in the last place of each value (P and dP/dV near V = Vo,
// where P passes through 0, relative to K's scale, |P| + K ulp(1)).
//
// Inputs and outputs are spans of one length (a shorter output is an error
// of the caller: nothing is written past its end, the extra inputs are
// ignored). A model that is not usable (isUsable) gives NaN everywhere;
// a volume that is not positive and finite gives NaN; a pressure that no
// volume of the branch has gives NaN in volumesAtPressures.
// Pure; safe to call from many threads at once.
#pragma once

#include <span>

#include "eoscore/isotherm.h"

namespace eos {

enum class VectorIsa { Scalar, Sse4, Avx2, Avx512 };

// The widest instruction set this CPU runs (Scalar on a CPU without SSE4.1).
VectorIsa bestVectorIsa();
bool vectorIsaSupported(VectorIsa isa);
// "scalar", "SSE4", "AVX2", "AVX-512".
const char* vectorIsaName(VectorIsa isa);

// The bound on the difference from the scalar functions, in ulps (see above).
inline constexpr double kArrayUlps = 4.0;

// Arrays longer than this are split over threads (chunks of this length).
inline constexpr std::size_t kArrayChunk = 16384;

// isa: the instruction set to use, bestVectorIsa() by default; one the CPU
// does not run falls back to the widest it does.
void pressures(const Isotherm& m, std::span<const double> V, std::span<double> P,
               VectorIsa isa = bestVectorIsa());
void bulkModuli(const Isotherm& m, std::span<const double> V, std::span<double> K,
                VectorIsa isa = bestVectorIsa());
void pressureTermsAt(const Isotherm& m, std::span<const double> V, std::span<PressureTerms> terms,
                     VectorIsa isa = bestVectorIsa());
// volumeAtPressure at each P (NaN where it gives none).
void volumesAtPressures(const Isotherm& m, std::span<const double> P, std::span<double> V,
                        VectorIsa isa = bestVectorIsa());

}  // namespace eos
