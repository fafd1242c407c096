// The volume search that says whether it found a volume, and the cache of
// pressures that lets many searches on one model share their trial volumes.
//
// Every function here is pure apart from the cache the caller passes in, and
// safe to call from many threads at once as long as no two threads use the
// same cache. Nothing allocates: a cache holds its pressures in place.
#pragma once

#include <cstdint>

#include "eoscore/eoscore.h"

namespace eoscore {

// The pressures at the trial volumes of the volume search's stepping phase
// (from 0.95 Vo in steps of 0.01 Vo, up to the first sign change of the
// residual), for one model at a time. Every search on a model starts at the
// same volume with the same step, so a table of pressures, a volume integral
// or a calculator that follows its user's typing visits the same few dozen
// volumes again and again: with a cache each is evaluated once.
//
// The cache holds the trial volumes as the searches reached them, each with
// the trial one step up and one step down from it, and gives a pressure only
// for the exact bits of the volume it was evaluated at. It belongs to the
// model whose exact values (type, order, linear flag and the bits of Vo, Ko,
// Kp, Kpp) it last saw; a search on another model empties it first. A
// pressure taken from the cache is the very double that pressureAtVolume
// returned, so a search with a cache gives, bit for bit, the result of the
// same search without one. When the cache is full, further trial volumes are
// evaluated without being kept.
//
// The members are the cache's own; create one, pass it to the searches, and
// keep it as long as the searches may share it (one per table, integral or
// calculator window). About 24 KB.
struct VolumeSearchCache {
  static constexpr int kCapacity = 1024;
  EosModel model{};
  bool holdsModel = false;
  int count = 0;  // trial volumes held; the first is the start of every search
  double volume[kCapacity] = {};
  double pressure[kCapacity] = {};
  int next[kCapacity][2] = {};  // the trial one step up [0] and down [1]; -1: none yet
};

// Volume at pressure P (the user's units, consistent with those of Ko; for a
// linear model the volume-like cube of the cell edge), as volumeAtPressure
// finds it, and whether that is a volume at all. Returns true and sets V to
// the volume that volumeAtPressure returns, bit for bit, when
// - the Murnaghan closed form (type 1) gives a volume that is a number
//   (infinity included);
// - the stepping search (every other type) met its tolerance
//   |P - P(V)| <= |P| 1.0E-5 with a residual that is a number;
// - the search ran out of its 10001 trial volumes at P exactly 0, whose
//   volume is Vo.
// Returns false with V untouched when the search ran out of trial volumes at
// any other pressure (no volume has that pressure: beyond the model's
// pressure maximum, for example), or walked to a volume where the pressure
// has no value (a residual that is not a number).
//
// Cost: as volumeAtPressure, at most 10002 pressure evaluations (one for the
// closed form); with a cache, the trial volumes of the stepping phase that the
// cache already holds cost a look-up instead.
bool findVolumeAtPressure(const EosModel& m, double P, double& V);
bool findVolumeAtPressure(const EosModel& m, double P, double& V, VolumeSearchCache& cache);

// volumeAtPressure and volumeIntegral with a cache: the same results, bit for
// bit, and the same count of pressure evaluations in the integral's bound on
// its work (a pressure taken from the cache counts as evaluated).
double volumeAtPressure(const EosModel& m, double P, VolumeSearchCache& cache);
double volumeIntegral(const EosModel& m, double P, int& stages, VolumeSearchCache& cache);

}  // namespace eoscore
