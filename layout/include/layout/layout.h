// The fixed-column layout engine: output and input statements written in the
// layout notation ('text', nX, Aw, Iw, Fw.d, Q, /, $, n(items)), the
// fixed-point rule of the F item, and the free-form integer input.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace layout {

// One value of an output statement: a text for A items, an integer for I
// items, a real for F items. Built implicitly, so that a statement reads
// write(out, "(/,A11,I5,' DATA READ')", {tag, count}).
struct Value {
  enum class Kind { Text, Integer, Real };
  Kind kind;
  std::string_view text{};
  long long integer = 0;
  double real = 0.0;

  Value(std::string_view t) : kind(Kind::Text), text(t) {}
  Value(const char* t) : kind(Kind::Text), text(t) {}
  Value(const std::string& t) : kind(Kind::Text), text(t) {}
  Value(char) = delete;  // a one-character text is passed as a string_view
  Value(int i) : kind(Kind::Integer), integer(i) {}
  Value(long long i) : kind(Kind::Integer), integer(i) {}
  Value(double r) : kind(Kind::Real), real(r) {}
};

// The text of an output statement. Each line ends with '\n'; when the
// statement ends on a final $ the last line has no line end.
std::string format(std::string_view layout, std::span<const Value> values);
inline std::string format(std::string_view layout, std::initializer_list<Value> values = {}) {
  return format(layout, std::span<const Value>(values.begin(), values.size()));
}

// Writes the statement's text to a stream.
void write(std::ostream& out, std::string_view layout, std::span<const Value> values);
inline void write(std::ostream& out, std::string_view layout, std::initializer_list<Value> values = {}) {
  write(out, layout, std::span<const Value>(values.begin(), values.size()));
}

// Free-form output of one text: a blank, the text, a line end.
void writeFree(std::ostream& out, std::string_view text);

// The fixed-point rule of Fw.d: the exact binary value rounded correctly to
// d decimals (an exact tie goes to the even digit), right-aligned in w
// columns; the 0 before the point only when there is room; a negative value
// that rounds to zero keeps its sign, negative zero prints as zero; w
// asterisks when it does not fit; NaN, Infinity and -Infinity (or Inf, -Inf)
// when the value is not finite.
void writeFixed(std::string& out, double value, int width, int decimals);
std::string fixed(double value, int width, int decimals);

// The Iw rule: digits right-aligned, w asterisks when they do not fit.
void writeInteger(std::string& out, long long value, int width);

// The Aw rule: the first w characters, or the text right-aligned in w columns.
void writeText(std::string& out, std::string_view value, int width);

// One variable of an input statement. A text variable keeps its length: the
// characters of an A field go to its start and the rest is blank-filled (a
// field wider than the variable gives its rightmost characters); an empty
// string takes the field as it stands. I and Q items take an int, F items a
// double.
struct Target {
  enum class Kind { Text, Integer, Real };
  Kind kind;
  void* variable;

  Target(std::string& t) : kind(Kind::Text), variable(&t) {}
  Target(int& i) : kind(Kind::Integer), variable(&i) {}
  Target(double& r) : kind(Kind::Real), variable(&r) {}
};

// Status of an input statement: 0 when the values were taken, greater than 0
// when a field holds a character that does not belong there (the variables
// are then left untouched), less than 0 when the stream has ended.
inline constexpr int kStatusRead = 0;
inline constexpr int kStatusBadField = 1;
inline constexpr int kStatusEnd = -1;

// The longest line kept: the characters of a line beyond it are read past
// without being stored, so that reading a line takes bounded memory.
inline constexpr std::size_t kLongestLine = 65536;

// Reads one line: it ends at LF; a CR right before the LF is not part of it;
// a last line without a line end is still a line. Only the first kLongestLine
// characters are kept. False at the end of input.
bool readLine(std::istream& in, std::string& line);

// A line is read past its kLongestLine-th character to its end only up to
// this many characters: a longer one (/dev/zero, an endless line) is never
// finished, and counts as not text.
inline constexpr std::size_t kLongestReadLine = std::size_t{64} << 20;

// What reading one line gave.
enum class LineRead {
  Line,     // a line (its first kLongestLine characters)
  End,      // the end of the input, no line
  TooLong,  // a line longer than kLongestReadLine: its first kLongestLine characters, the rest left unread
  Failed,   // the input could not be read (the stream's badbit set; `error` holds errno when known)
};

// readLine with the two outcomes it folds away: a line too long to finish,
// and a read error (which the stream buffer may throw, as a file buffer does
// on EIO; caught here).
LineRead readLineChecked(std::istream& in, std::string& line, int& error);

// Takes the values of one line by a layout (shorter lines count as
// blank-filled, columns after the last item are ignored).
int parse(std::string_view line, std::string_view layout, std::span<const Target> targets);
inline int parse(std::string_view line, std::string_view layout, std::initializer_list<Target> targets) {
  return parse(line, layout, std::span<const Target>(targets.begin(), targets.size()));
}

// Reads one line from the stream and takes its values by a layout.
int read(std::istream& in, std::string_view layout, std::span<const Target> targets);
inline int read(std::istream& in, std::string_view layout, std::initializer_list<Target> targets) {
  return read(in, layout, std::span<const Target>(targets.begin(), targets.size()));
}

// Free-form input of one integer: the first item on the typed lines (blank
// lines are passed over), ended by a blank, a comma, a slash or the line end.
// A slash before any value leaves the variable unchanged; a value that is
// not a valid integer, or a comma before any value, gives a status greater
// than 0.
int readFreeInteger(std::istream& in, int& value);

}  // namespace layout
