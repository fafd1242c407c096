// Fuzzes the layout engine's input statements: random layouts built from
// every item kind, read from random lines, and the free-form integer input.
// Besides crashes and hangs it checks what an input statement promises: the
// status is 0 or greater than 0 for a line, the variables are untouched after
// a field that cannot be read, a text variable keeps its length, and a number
// written by an F or I item reads back as the written number.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <layout/layout.h>

namespace {

// Reads the fuzz bytes in order; past the end every byte is 0.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  std::uint8_t next() { return at < size ? data[at++] : 0; }
  std::string rest() {
    std::string s(reinterpret_cast<const char*>(data) + at, size - at);
    at = size;
    return s;
  }
  double real() {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits = (bits << 8) | next();
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
};

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "layout input: %s\n", what);
    std::abort();
  }
}

// What a random layout takes: the kind of each variable ('A', 'I' or 'F')
// and, for a text, its length (0: it takes the field as it stands).
struct Shape {
  std::vector<char> kinds;
  std::vector<std::size_t> lengths;
  void add(char kind, std::size_t length) {
    kinds.push_back(kind);
    lengths.push_back(length);
  }
};

// The variables of one statement. Each starts with a value that no field can
// produce, so that an untouched variable can be recognised.
struct Variables {
  std::vector<std::string> texts;
  std::vector<int> integers;
  std::vector<double> reals;
  std::vector<layout::Target> targets;
};

constexpr int kUntouchedInteger = -987654321;
constexpr double kUntouchedReal = -0.123456789e300;

void makeVariables(const Shape& shape, std::size_t count, Variables& v) {
  for (std::size_t k = 0; k < count; ++k) {
    if (shape.kinds[k] == 'A') v.texts.push_back(std::string(shape.lengths[k], '#'));
    else if (shape.kinds[k] == 'I') v.integers.push_back(kUntouchedInteger);
    else v.reals.push_back(kUntouchedReal);
  }
  std::size_t t = 0, i = 0, r = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (shape.kinds[k] == 'A') v.targets.emplace_back(v.texts[t++]);
    else if (shape.kinds[k] == 'I') v.targets.emplace_back(v.integers[i++]);
    else v.targets.emplace_back(v.reals[r++]);
  }
}

// One item of a random layout, and the variables it takes. Groups nest at
// most two deep, as the layouts of the dialogues do.
void addItem(Bytes& b, std::string& layout, Shape& shape, int depth = 0) {
  static constexpr std::size_t kTextLengths[] = {0, 1, 3, 6, 20, 30};
  const std::uint8_t kind = b.next() % (depth < 2 ? 7 : 6);
  const int width = b.next() % 42;
  switch (kind) {
    case 0:
      layout += "A" + (width == 0 ? std::string() : std::to_string(width));
      shape.add('A', kTextLengths[b.next() % 6]);
      break;
    case 1:
      layout += "I" + std::to_string(width % 13 + 1);
      shape.add('I', 0);
      break;
    case 2:
      layout += "F" + std::to_string(width % 30 + 1) + "." + std::to_string(b.next() % 10);
      shape.add('F', 0);
      break;
    case 3: layout += std::to_string(width % 12 + 1) + "X"; break;
    case 4:
      layout += "Q";
      shape.add('I', 0);
      break;
    case 5: layout += "'lit'"; break;  // passed over on input
    default: {
      // A repeated group of two items: its variables come once per repeat.
      const int repeat = b.next() % 4 + 1;
      Shape once;
      std::string inner;
      addItem(b, inner, once, depth + 1);
      inner += ",";
      addItem(b, inner, once, depth + 1);
      layout += std::to_string(repeat) + "(" + inner + ")";
      for (int r = 0; r < repeat; ++r)
        for (std::size_t k = 0; k < once.kinds.size(); ++k) shape.add(once.kinds[k], once.lengths[k]);
    }
  }
}

void checkRandomStatement(Bytes& b) {
  std::string layout = "(";
  Shape shape;
  const int items = b.next() % 6 + 1;
  for (int k = 0; k < items; ++k) {
    if (k > 0) layout += ",";
    addItem(b, layout, shape);
  }
  layout += ")";
  // Sometimes fewer variables than the layout has value items.
  std::size_t count = shape.kinds.size();
  if (b.next() % 3 == 0) count -= b.next() % (count + 1);
  const std::string line = b.rest();

  Variables v;
  makeVariables(shape, count, v);
  const int status = layout::parse(line, layout, v.targets);
  require(status == layout::kStatusRead || status == layout::kStatusBadField, "status of a line is 0 or > 0");
  std::size_t t = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (shape.kinds[k] != 'A') continue;
    if (shape.lengths[k] > 0) require(v.texts[t].size() == shape.lengths[k], "a text variable keeps its length");
    ++t;
  }
  if (status == layout::kStatusBadField) {
    for (const auto& s : v.texts) require(s.find_first_not_of('#') == std::string::npos, "texts untouched after a bad field");
    for (int i : v.integers) require(i == kUntouchedInteger, "integers untouched after a bad field");
    for (double r : v.reals) require(r == kUntouchedReal, "reals untouched after a bad field");
  } else {
    for (double r : v.reals) require(!std::isnan(r), "a read real is never NaN");
  }
  // The same statement read from a stream takes the same values.
  if (line.find('\n') != std::string::npos || line.ends_with('\r')) return;
  Variables again;
  makeVariables(shape, count, again);
  std::istringstream in(line + "\n");
  require(layout::read(in, layout, again.targets) == status, "read and parse of one line agree");
  require(again.texts == v.texts && again.integers == v.integers && again.reals == v.reals, "read and parse of one line agree");
}

// A real written by Fw.d reads back by Fw.d as the written decimal.
void checkFixedRoundTrip(Bytes& b) {
  const double x = b.real();
  const int width = b.next() % 30 + 1;
  const int decimals = b.next() % 10;
  const std::string text = layout::fixed(x, width, decimals);
  require(static_cast<int>(text.size()) == width, "Fw.d writes exactly w characters");
  if (!std::isfinite(x) || text.find('*') != std::string::npos) return;
  double back = kUntouchedReal;
  require(layout::parse(text, "(F" + std::to_string(width) + "." + std::to_string(decimals) + ")", {back}) == 0,
          "a written F field reads back");
  const double half = 0.5 * std::pow(10.0, -decimals);
  require(std::fabs(back - x) <= half * (1 + 1e-9) + std::fabs(x) * 1e-15, "an F field reads back as written");
}

void checkIntegerRoundTrip(Bytes& b) {
  int value = 0;
  for (int k = 0; k < 4; ++k) value = static_cast<int>((static_cast<unsigned>(value) << 8) | b.next());
  const int width = b.next() % 13 + 1;
  std::string text;
  layout::writeInteger(text, value, width);
  require(static_cast<int>(text.size()) == width, "Iw writes exactly w characters");
  if (text.find('*') != std::string::npos) return;
  int back = kUntouchedInteger;
  require(layout::parse(text, "(I" + std::to_string(width) + ")", {back}) == 0 && back == value,
          "an I field reads back as written");
}

// The free-form integer input ends on every text and keeps the variable on
// anything but a read value.
void checkFreeInteger(Bytes& b) {
  std::istringstream in(b.rest());
  for (int reads = 0; reads < 64; ++reads) {
    int value = kUntouchedInteger;
    const int status = layout::readFreeInteger(in, value);
    require(status >= -1 && status <= 1, "free integer status");
    if (status != 0) require(value == kUntouchedInteger, "free integer untouched on a failed read");
    if (status < 0) return;
  }
}

// Every line of a text, as readLine splits it.
void checkLines(Bytes& b) {
  const std::string text = b.rest();
  std::istringstream in(text);
  std::string line;
  std::size_t taken = 0;
  while (layout::readLine(in, line)) {
    require(line.find('\n') == std::string::npos, "a line holds no line end");
    taken += line.size() + 1;
    require(taken <= text.size() + 1, "lines hold no more than the text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes b{data, size};
  switch (b.next() % 5) {
    case 0: checkRandomStatement(b); break;
    case 1: checkFixedRoundTrip(b); break;
    case 2: checkIntegerRoundTrip(b); break;
    case 3: checkFreeInteger(b); break;
    default: checkLines(b); break;
  }
  return 0;
}
