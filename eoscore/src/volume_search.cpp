// Volume at a pressure: Murnaghan closed form, otherwise a stepping search
// with sign-change interpolation; the cache of its stepping-phase pressures.
#include "volume_search.h"

#include <cmath>
#include <cstdint>

#include "eoscore/portable.h"

#include "single_precision.h"

namespace eoscore {

using namespace detail;

namespace {

// Trial volumes after the first before the search gives up and returns Vo.
constexpr int kMaxSearchSteps = 10000;

bool sameBits(double a, double b) { return portable::bitCast<std::uint64_t>(a) == portable::bitCast<std::uint64_t>(b); }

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
}

// One search's way through the cache: the entry of its current trial volume,
// or none once the search has left the volumes the cache holds (or could
// hold). Without a cache every pressure is evaluated.
struct CachedWalk {
  VolumeSearchCache* cache;
  int entry = -1;
};

// Keeps a new trial volume, reached from entry `from` in direction `up`
// (none for the start volume); returns its entry, or -1 when the cache is full.
int keep(VolumeSearchCache& cache, int from, int up, double V, double p) {
  if (cache.count == VolumeSearchCache::kCapacity) return -1;
  const int entry = cache.count++;
  cache.volume[entry] = V;
  cache.pressure[entry] = p;
  cache.next[entry][0] = -1;
  cache.next[entry][1] = -1;
  if (from >= 0) cache.next[from][up] = entry;
  return entry;
}

// The pressure at the start volume of the search.
double startPressure(CachedWalk& walk, const EosModel& m, double V) {
  if (walk.cache == nullptr) return pressureAtVolume(m, V);
  VolumeSearchCache& cache = *walk.cache;
  if (cache.count > 0 && sameBits(cache.volume[0], V)) {
    walk.entry = 0;
    return cache.pressure[0];
  }
  const double p = pressureAtVolume(m, V);
  walk.entry = cache.count == 0 ? keep(cache, -1, 0, V, p) : -1;
  return p;
}

// The pressure at V, one step from the walk's last trial volume: from the
// cache when it holds that step, evaluated (and kept) otherwise.
double stepPressure(CachedWalk& walk, const EosModel& m, double V, double step) {
  if (walk.entry < 0) return pressureAtVolume(m, V);
  VolumeSearchCache& cache = *walk.cache;
  const int up = step > 0.0 ? 0 : 1;
  const int known = cache.next[walk.entry][up];
  if (known >= 0 && sameBits(cache.volume[known], V)) {
    walk.entry = known;
    return cache.pressure[known];
  }
  const double p = pressureAtVolume(m, V);
  walk.entry = known < 0 ? keep(cache, walk.entry, up, V, p) : -1;
  return p;
}

// Steps from 0.95 Vo by 0.01 Vo. P(V) falls as V grows, so the residual
// P - P(V) rises with V. A sign change puts the next trial at the linear
// interpolation of the root (stepping up) or at its mirror image above the
// last volume (stepping down); a growing residual turns the step round.
// Until the first sign change the trial volumes are the same for every
// pressure, and their pressures come from the cache when there is one.
SearchOutcome searchVolume(const EosModel& m, double P, long long& evaluations, VolumeSearchCache* cache) {
  CachedWalk walk{cache};
  double V = kSearchStart * m.Vo;
  double step = kSearchStep * m.Vo;
  double previous = P - startPressure(walk, m, V);
  ++evaluations;
  const double tolerance = std::fabs(P) * kOneE5;
  for (int n = 0;; ++n) {
    // Out of trial volumes: only pressure 0 has Vo as its volume.
    if (n > kMaxSearchSteps) return {m.Vo, P == 0.0};
    V = V + step;
    ++evaluations;
    const double d = P - stepPressure(walk, m, V, step);
    if (previous * d < 0.0) {
      step = -step * (1.0 + previous / std::fabs(previous - d));
      walk.entry = -1;  // the stepping phase ends: trial volumes now depend on P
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
