// The table of pressure standards and optical gauges: the one built in (the
// installed pressure_standards.json) and files of the same form that users
// add, with lookup by id in any case and the close ids of a mistyped one.
//
// The file is json: {"standards": [...], "gauges": [...]}, one object per
// scale. A standard has id, material, structure (fcc, bcc, B1, B2, hcp),
// reference, doi, isotherm {type vinet|bm3, V0, V0_unit A3/cell|A3/atom|
// cm3/mol|bohr3/atom, K0, Kp}, Z, n, Tref, thermal {model none|linear|
// anderson|mgd, law powerlaw|fei|tange|speziale|altshuler and its
// parameters}, validity {P: [min, max], T: [min, max]}, uncertainty, notes.
// A gauge has id, material, reference, doi, form powerlaw|quadratic|
// holzapfel|rational (A, B, C) or edge (K0, K0p), line wavelength|
// wavenumber, line0, unit, validity {P: [min, max]} (may be empty),
// uncertainty, notes. See the built-in file for every key in use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <eoscore/gauges.h>
#include <eoscore/standards.h>

namespace eosdata {

struct StandardsTable {
  std::vector<eos::PressureStandard> standards;
  std::vector<eos::OpticalGauge> gauges;
};

// The standards and gauges built into the library, in the built-in file's order.
StandardsTable builtInStandards();

// Reads a table of the built-in form from text; `name` stands for the file
// in messages. False with one line saying which record and key is at fault.
bool parseStandardsText(std::string_view text, std::string_view name, StandardsTable& table, std::string& error);
bool readStandardsFile(const std::string& path, StandardsTable& table, std::string& error);

// Adds the scales of `added` to `table`; one whose id (in any case) is
// already there replaces it, and its id is appended to `replaced`.
void mergeStandards(StandardsTable& table, const StandardsTable& added, std::vector<std::string>& replaced);

// The scale with this id, in any case; null when there is none.
const eos::PressureStandard* findStandard(const StandardsTable& table, std::string_view id);
const eos::OpticalGauge* findGauge(const StandardsTable& table, std::string_view id);

// Up to `count` ids of the table (standards and gauges) closest to a
// mistyped one, closest first: those that contain it or that it contains,
// then those within a few edits (in any case).
std::vector<std::string> closeIds(const StandardsTable& table, std::string_view id, std::size_t count = 3);

// A volume unit as typed: A3/cell, A3/atom, cm3/mol, bohr3/atom, in any case.
bool parseVolumeUnit(std::string_view text, eos::VolumeUnit& unit);
const char* volumeUnitName(eos::VolumeUnit unit);

// The names the file gives structures, isotherms, thermal models and laws.
const char* latticeName(eos::Lattice lattice);
const char* isothermName(eos::StandardIsotherm isotherm);  // "vinet", "bm3"
// "MGD, fei law", "linear thermal pressure", "Anderson thermal pressure", "isotherm only"
std::string thermalModelName(const eos::ThermalParameters& thermal);

}  // namespace eosdata
