// The WebAssembly build's shortest round-trip digits, from the JavaScript
// host: Number.prototype.toExponential() without a precision gives the
// fewest digits that identify the number, and of those the closest.
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "eoscore/portable.h"

namespace {

EM_JS(void, eos_shortest_exponential, (double value, char* out, int size), {
  stringToUTF8(value.toExponential(), out, size);
});

}  // namespace

namespace eoscore::portable::fallback::detail {

void hostShortestExponential(double value, char* out, int size) { eos_shortest_exponential(value, out, size); }

}  // namespace eoscore::portable::fallback::detail
#endif
