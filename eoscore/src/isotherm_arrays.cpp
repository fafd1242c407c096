// The array functions: the instruction set chosen from the CPU, long arrays
// cut into fixed chunks run on oneTBB's threads, each chunk through the
// kernel of that set (simd/kernels_*.cpp), lanes the vector volume solve
// cannot settle through the scalar one.
#include "eoscore/isotherm_arrays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "isotherm_forms.h"
#include "parallel_blocks.h"
#include "simd/kernels.h"

namespace eos {

namespace detail {
double expm1RatioScalar(double t) { return expm1Ratio(t); }
double exponentialMomentScalar(double t) { return exponentialMoment(t); }
}  // namespace detail

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool cpuRuns(VectorIsa isa) {
  switch (isa) {
    case VectorIsa::Scalar: return true;
    case VectorIsa::Sse4: return __builtin_cpu_supports("sse4.1") != 0;
    case VectorIsa::Avx2: return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    case VectorIsa::Avx512: return __builtin_cpu_supports("avx512f") != 0;
  }
  return false;
}

VectorIsa runnable(VectorIsa isa) {
  while (isa != VectorIsa::Scalar && !cpuRuns(isa)) isa = static_cast<VectorIsa>(static_cast<int>(isa) - 1);
  return isa;
}

// f(begin, end) over [0, n) in chunks of kArrayChunk, on the pool when
// there are several.
template <class F>
void overChunks(std::size_t n, F&& f) {
  detail::forEachBlock(n, kArrayChunk, [&](std::size_t, std::size_t b, std::size_t e) { f(b, e); });
}

// The set for model m: the scalar functions for Murnaghan's EoS, whose
// ratios expm1(t)/t and its moment the lanes could only take one by one.
VectorIsa lanesFor(const Isotherm& m, VectorIsa isa) {
  return m.type == EosType::Murnaghan ? VectorIsa::Scalar : runnable(isa);
}

std::size_t common(std::size_t a, std::size_t b) { return std::min(a, b); }

}  // namespace

VectorIsa bestVectorIsa() { return runnable(VectorIsa::Avx512); }

bool vectorIsaSupported(VectorIsa isa) { return cpuRuns(isa); }

const char* vectorIsaName(VectorIsa isa) {
  switch (isa) {
    case VectorIsa::Scalar: return "scalar";
    case VectorIsa::Sse4: return "SSE4";
    case VectorIsa::Avx2: return "AVX2";
    case VectorIsa::Avx512: return "AVX-512";
  }
  return "scalar";
}

namespace {

// One kernel of each set (simd/kernels.h), in the order of VectorIsa.
template <class Out>
using Kernel = void (*)(const detail::Shape&, double, const double*, Out*, std::size_t);
template <class Out>
using Kernels = std::array<Kernel<Out>, 3>;

// out[i] = scalar(m, V[i]) for each element, through the kernels of the set
// chosen; `none` everywhere for a model that is not usable.
template <class Out>
void elementwise(const Isotherm& m, std::span<const double> V, std::span<Out> out, VectorIsa isa, const Out& none,
                 const Kernels<Out>& kernels, Out (*scalar)(const Isotherm&, double)) {
  const std::size_t n = common(V.size(), out.size());
  if (!isUsable(m)) {
    std::fill_n(out.begin(), n, none);
    return;
  }
  const detail::Shape s = detail::shapeOf(m);
  isa = lanesFor(m, isa);
  overChunks(n, [&](std::size_t b, std::size_t e) {
    if (isa != VectorIsa::Scalar) return kernels[static_cast<std::size_t>(isa) - 1](s, m.p.Vo, V.data() + b, out.data() + b, e - b);
    for (std::size_t i = b; i < e; ++i) out[i] = scalar(m, V[i]);
  });
}

}  // namespace

void pressures(const Isotherm& m, std::span<const double> V, std::span<double> P, VectorIsa isa) {
  elementwise<double>(m, V, P, isa, kNaN, {detail::sse4::pressures, detail::avx2::pressures, detail::avx512::pressures},
                      pressure);
}

void bulkModuli(const Isotherm& m, std::span<const double> V, std::span<double> K, VectorIsa isa) {
  elementwise<double>(m, V, K, isa, kNaN,
                      {detail::sse4::bulkModuli, detail::avx2::bulkModuli, detail::avx512::bulkModuli}, bulkModulus);
}

void pressureTermsAt(const Isotherm& m, std::span<const double> V, std::span<PressureTerms> terms, VectorIsa isa) {
  elementwise<PressureTerms>(
      m, V, terms, isa, PressureTerms{kNaN, kNaN, {kNaN, kNaN, kNaN, kNaN}},
      {detail::sse4::pressureTerms, detail::avx2::pressureTerms, detail::avx512::pressureTerms}, pressureTerms);
}

void volumesAtPressures(const Isotherm& m, std::span<const double> P, std::span<double> V, VectorIsa isa) {
  const std::size_t n = common(P.size(), V.size());
  if (!isUsable(m)) {
    std::fill_n(V.begin(), n, kNaN);
    return;
  }
  const detail::Shape s = detail::shapeOf(m);
  // The start of the scalar solve: Murnaghan's volume with the model's K'
  // (1 for the second-order Vinet EoS, whose K' slot is implied).
  const double guessKp = m.type == EosType::Vinet && m.order == 2 ? 1.0 : m.p.Kp;
  const bool murnaghan = m.type == EosType::Murnaghan;
  isa = lanesFor(m, isa);
  auto scalar = [&](std::size_t i) { V[i] = volumeAtPressure(m, P[i]).value_or(kNaN); };
  overChunks(n, [&](std::size_t b, std::size_t e) {
    const double* in = P.data() + b;
    double* out = V.data() + b;
    std::vector<unsigned char> unsettled(e - b, 0);
    switch (isa) {
      case VectorIsa::Avx512: detail::avx512::volumes(s, m.p.Vo, guessKp, murnaghan, in, out, unsettled.data(), e - b); break;
      case VectorIsa::Avx2: detail::avx2::volumes(s, m.p.Vo, guessKp, murnaghan, in, out, unsettled.data(), e - b); break;
      case VectorIsa::Sse4: detail::sse4::volumes(s, m.p.Vo, guessKp, murnaghan, in, out, unsettled.data(), e - b); break;
      case VectorIsa::Scalar:
        for (std::size_t i = b; i < e; ++i) scalar(i);
        return;
    }
    for (std::size_t i = b; i < e; ++i) {
      if (unsettled[i - b] != 0) scalar(i);
    }
  });
}

}  // namespace eos
