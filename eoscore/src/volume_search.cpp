// Volume at a pressure: Murnaghan closed form, otherwise a stepping search
// with sign-change interpolation; the cache of its stepping-phase pressures.
#include "volume_search.h"

#include <bit>
#include <cmath>

#include "single_precision.h"

namespace eoscore {

using namespace detail;

namespace {

// Trial volumes after the first before the search gives up and returns Vo.
constexpr int kMaxSearchSteps = 10000;

// The cache stops taking entries at three quarters full, so that a look-up
// that misses ends after a few probes.
constexpr int kCacheFillLimit = VolumeSearchCache::kCapacity / 4 * 3;
// The top bits of the hash index the slots.
constexpr int kHashShift = 64 - std::countr_zero(static_cast<unsigned>(VolumeSearchCache::kCapacity));
static_assert(std::has_single_bit(static_cast<unsigned>(VolumeSearchCache::kCapacity)));

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool sameModel(const EosModel& a, const EosModel& b) {
  return a.type == b.type && a.order == b.order && a.linear == b.linear && sameBits(a.Vo, b.Vo) &&
         sameBits(a.Ko, b.Ko) && sameBits(a.Kp, b.Kp) && sameBits(a.Kpp, b.Kpp);
}

// Empties the cache unless it already holds the pressures of this model.
void useModel(VolumeSearchCache& cache, const EosModel& m) {
  if (cache.holdsModel && sameModel(cache.model, m)) return;
  cache.model = m;
  cache.holdsModel = true;
  cache.count = 0;
  for (std::uint64_t& word : cache.occupied) word = 0;
}

// The pressure at V from the cache, evaluated and kept when it is not there
// yet. Open addressing with linear probing over a multiplicative hash of the
// volume's bits.
double cachedPressure(VolumeSearchCache& cache, const EosModel& m, double V) {
  constexpr int kMask = VolumeSearchCache::kCapacity - 1;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(V);
  int slot = static_cast<int>((bits * 0x9E3779B97F4A7C15ULL) >> kHashShift);
  for (;; slot = (slot + 1) & kMask) {
    const std::uint64_t mask = std::uint64_t{1} << (slot & 63);
    if (!(cache.occupied[slot >> 6] & mask)) {
      const double p = pressureAtVolume(m, V);
      if (cache.count < kCacheFillLimit) {
        cache.occupied[slot >> 6] |= mask;
        cache.volumeBits[slot] = bits;
        cache.pressure[slot] = p;
        ++cache.count;
      }
      return p;
    }
    if (cache.volumeBits[slot] == bits) return cache.pressure[slot];
  }
}

// Steps from 0.95 Vo by 0.01 Vo. P(V) falls as V grows, so the residual
// P - P(V) rises with V. A sign change puts the next trial at the linear
// interpolation of the root (stepping up) or at its mirror image above the
// last volume (stepping down); a growing residual turns the step round.
// Until the first sign change the trial volumes are the same for every
// pressure, and their pressures come from the cache when there is one.
SearchOutcome searchVolume(const EosModel& m, double P, long long& evaluations, VolumeSearchCache* cache) {
  bool stepping = cache != nullptr;
  double V = kSearchStart * m.Vo;
  double step = kSearchStep * m.Vo;
  double previous = P - (stepping ? cachedPressure(*cache, m, V) : pressureAtVolume(m, V));
  ++evaluations;
  const double tolerance = std::fabs(P) * kOneE5;
  for (int n = 0;; ++n) {
    // Out of trial volumes: only pressure 0 has Vo as its volume.
    if (n > kMaxSearchSteps) return {m.Vo, P == 0.0};
    V = V + step;
    ++evaluations;
    const double d = P - (stepping ? cachedPressure(*cache, m, V) : pressureAtVolume(m, V));
    if (previous * d < 0.0) {
      step = -step * (1.0 + previous / std::fabs(previous - d));
      stepping = false;
    } else if (std::fabs(d) > std::fabs(previous)) {
      step = -step;
    }
    previous = d;
    // Go on only while the residual exceeds the tolerance, so a residual that
    // is not a number also ends the search at the current volume: there the
    // pressure has no value, and no volume was found.
    if (!(std::fabs(d) > tolerance)) return {V, !std::isnan(d)};
  }
}

}  // namespace

SearchOutcome detail::searchVolumeCounted(const EosModel& m, double P, long long& evaluations,
                                          VolumeSearchCache* cache) {
  if (m.type == kMurnaghan) {
    ++evaluations;
    const double t = m.Kp * P / m.Ko + 1.0;
    const double e = -(1.0 / m.Kp);
    const double V = std::pow(t, e) * m.Vo;
    return {V, !std::isnan(V)};
  }
  if (cache != nullptr) useModel(*cache, m);
  return searchVolume(m, P, evaluations, cache);
}

double volumeAtPressure(const EosModel& m, double P) {
  long long evaluations = 0;
  return searchVolumeCounted(m, P, evaluations, nullptr).volume;
}

double volumeAtPressure(const EosModel& m, double P, VolumeSearchCache& cache) {
  long long evaluations = 0;
  return searchVolumeCounted(m, P, evaluations, &cache).volume;
}

namespace {

bool found(SearchOutcome outcome, double& V) {
  if (outcome.found) V = outcome.volume;
  return outcome.found;
}

}  // namespace

bool findVolumeAtPressure(const EosModel& m, double P, double& V) {
  long long evaluations = 0;
  return found(searchVolumeCounted(m, P, evaluations, nullptr), V);
}

bool findVolumeAtPressure(const EosModel& m, double P, double& V, VolumeSearchCache& cache) {
  long long evaluations = 0;
  return found(searchVolumeCounted(m, P, evaluations, &cache), V);
}

}  // namespace eoscore
