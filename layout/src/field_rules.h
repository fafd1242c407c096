// How one value is written in its field, into a statement's text.
#pragma once

#include <string_view>

#include "text_sink.h"

namespace layout::detail {

void putFixed(TextSink& out, double value, int width, int decimals);
void putInteger(TextSink& out, long long value, int width);
void putText(TextSink& out, std::string_view value, int width);

}  // namespace layout::detail
