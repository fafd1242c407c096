// What a column name says: which quantity, or which quantity's sigma.
#pragma once

#include <string_view>

namespace eosdata::detail {

enum class Column { Other, P, V, A, SigP, SigV, SigA, T, SigT };
inline constexpr int kColumnKinds = 9;

// The column a name gives, in any case, with a unit in parentheses or
// brackets after it ignored ("V [A^3]"), and sig(P)-style sigmas.
Column columnOf(std::string_view name);

// The name of a column as messages give it: the name without its unit.
std::string_view nameWithoutUnit(std::string_view name);

// The unit a name gives in parentheses or brackets after it ("GPa" of
// "P (GPa)"); empty when it gives none (and for sig(P)).
std::string_view unitOf(std::string_view name);

// The sigma column of a quantity column.
Column sigmaOf(Column quantity);

// The text without the blanks and tabs around it.
std::string_view trimmed(std::string_view s);

}  // namespace eosdata::detail
