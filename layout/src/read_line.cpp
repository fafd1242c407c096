// Reading one line, of bounded length, from a stream.
#include <cerrno>
#include <exception>
#include <istream>
#include <streambuf>

#include "layout/layout.h"

namespace layout {
namespace {

using Traits = std::char_traits<char>;

// The rest of an overlong line read past without being stored, up to
// kLongestReadLine characters in all; `count` is what the line had so far.
// The character that stopped it (LF, end of input), or none when the bound
// stopped it.
int skipRest(std::streambuf& buffer, std::size_t count, bool& bounded) {
  int c = 0;
  while ((c = buffer.sbumpc()) != Traits::eof() && c != '\n') {
    if (++count > kLongestReadLine) {
      bounded = true;
      return c;
    }
  }
  return c;
}

LineRead readGuarded(std::istream& in, std::streambuf& buffer, std::string& line) {
  // One character more than is kept, so that a CR before the line end can
  // still be told apart at the limit.
  constexpr std::size_t kRead = kLongestLine + 1;
  char chunk[256];
  std::size_t held = 0;
  bool any = false;
  int c = 0;
  while ((c = buffer.sbumpc()) != Traits::eof() && c != '\n') {
    any = true;
    chunk[held++] = static_cast<char>(c);
    if (held == sizeof chunk) {
      line.append(chunk, held);
      held = 0;
      if (line.size() >= kRead) break;
    }
  }
  line.append(chunk, held);
  if (line.size() >= kRead && c != '\n' && c != Traits::eof()) {
    line.resize(kLongestLine);
    bool bounded = false;
    c = skipRest(buffer, kRead, bounded);
    if (bounded) return LineRead::TooLong;
    if (c == Traits::eof()) in.setstate(std::ios::eofbit);
    return LineRead::Line;
  }
  if (c == Traits::eof()) {
    in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
    if (!any) return LineRead::End;
  } else if (!line.empty() && line.back() == '\r') {
    line.pop_back();  // a CR right before the LF is not part of the line
  }
  if (line.size() > kLongestLine) line.resize(kLongestLine);
  return LineRead::Line;
}

}  // namespace

LineRead readLineChecked(std::istream& in, std::string& line, int& error) {
  line.clear();
  error = 0;
  const std::istream::sentry ready(in, true);
  if (!ready) return in.bad() ? LineRead::Failed : LineRead::End;
  errno = 0;
  try {
    return readGuarded(in, *in.rdbuf(), line);
  } catch (const std::exception&) {
    // A file buffer throws when the system's read fails (EIO, EISDIR).
    error = errno;
    line.clear();
    try {
      in.setstate(std::ios::badbit);
    } catch (const std::exception&) {
    }
    return LineRead::Failed;
  }
}

bool readLine(std::istream& in, std::string& line) {
  int error = 0;
  const LineRead got = readLineChecked(in, line, error);
  return got == LineRead::Line || got == LineRead::TooLong;
}

}  // namespace layout
