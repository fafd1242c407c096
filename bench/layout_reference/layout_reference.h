// The layout engine's output path as it was before layouts were parsed once
// and numbers written without the heap: kept unchanged as the reference that
// the layout benchmarks measure the engine against.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "layout/layout.h"

namespace layout_reference {

using layout::Value;

std::string format(std::string_view layout, std::span<const Value> values);
void write(std::ostream& out, std::string_view layout, std::span<const Value> values);
void writeFixed(std::string& out, double value, int width, int decimals);
void writeInteger(std::string& out, long long value, int width);
void writeText(std::string& out, std::string_view value, int width);

}  // namespace layout_reference
