// Column names of data files: P or pressure, V or volume, a or cell_edge,
// T or temperature, and their sigmas with a prefix (sig, sigma, esd, err,
// d, s, u, or the Greek sigma) or a suffix (err, unc, sigma, esd), with or
// without an underscore.
#include "column_names.h"

#include <array>
#include <cctype>
#include <string>

namespace eosdata::detail {
namespace {

// Lower case, with blanks, underscores and hyphens dropped: "Cell_Edge" and
// "cell edge" both give "celledge".
std::string folded(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '_' || c == '-') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

Column quantityOf(std::string_view f) {
  if (f == "p" || f == "pressure") return Column::P;
  if (f == "v" || f == "volume") return Column::V;
  if (f == "a" || f == "celledge") return Column::A;
  if (f == "t" || f == "temperature") return Column::T;
  return Column::Other;
}

// Longer prefixes first, so that "sigmap" is sigma + p. The Greek small and
// capital sigma in UTF-8.
constexpr std::array<std::string_view, 9> kPrefixes = {"sigma", "sig", "esd", "err", "d", "s", "u",
                                                       "\xCF\x83", "\xCE\xA3"};
constexpr std::array<std::string_view, 4> kSuffixes = {"sigma", "esd", "err", "unc"};

Column sigmaColumn(const std::string& f) {
  for (std::string_view p : kPrefixes) {
    if (f.size() > p.size() && f.starts_with(p)) {
      const Column q = quantityOf(std::string_view(f).substr(p.size()));
      if (q != Column::Other) return sigmaOf(q);
    }
  }
  for (std::string_view s : kSuffixes) {
    if (f.size() > s.size() && f.ends_with(s)) {
      const Column q = quantityOf(std::string_view(f).substr(0, f.size() - s.size()));
      if (q != Column::Other) return sigmaOf(q);
    }
  }
  return Column::Other;
}

bool isSigmaPrefix(const std::string& f) {
  for (std::string_view p : kPrefixes) {
    if (f == p) return true;
  }
  return false;
}

}  // namespace

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

Column sigmaOf(Column quantity) {
  switch (quantity) {
    case Column::P: return Column::SigP;
    case Column::V: return Column::SigV;
    case Column::A: return Column::SigA;
    case Column::T: return Column::SigT;
    default: return Column::Other;
  }
}

std::string_view nameWithoutUnit(std::string_view name) {
  name = trimmed(name);
  const std::size_t open = name.find_first_of("([");
  if (open == std::string_view::npos || open == 0) return name;
  const std::string_view before = trimmed(name.substr(0, open));
  // sig(P) names a sigma, not a unit.
  if (isSigmaPrefix(folded(before))) return name;
  return before;
}

std::string_view unitOf(std::string_view name) {
  const std::string_view bare = nameWithoutUnit(name);
  name = trimmed(name);
  if (bare.size() == name.size()) return {};
  const std::size_t open = name.find_first_of("([", bare.size());
  const std::size_t close = name.find_first_of(")]", open);
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  return trimmed(name.substr(open + 1, close - open - 1));
}

Column columnOf(std::string_view name) {
  name = trimmed(name);
  const std::size_t open = name.find_first_of("([");
  if (open != std::string_view::npos && open > 0) {
    const std::string before = folded(name.substr(0, open));
    const std::size_t close = name.find_first_of(")]", open);
    if (isSigmaPrefix(before) && close != std::string_view::npos) {
      return sigmaOf(quantityOf(folded(name.substr(open + 1, close - open - 1))));
    }
    name = name.substr(0, open);
  }
  const std::string f = folded(name);
  const Column q = quantityOf(f);
  return q != Column::Other ? q : sigmaColumn(f);
}

}  // namespace eosdata::detail
