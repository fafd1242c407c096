// Reading one line, of bounded length, from a stream.
#include <istream>
#include <limits>
#include <streambuf>

#include "layout/layout.h"

namespace layout {

bool readLine(std::istream& in, std::string& line) {
  line.clear();
  const std::istream::sentry ready(in, true);
  if (!ready) return false;
  std::streambuf& buffer = *in.rdbuf();
  // One character more than is kept, so that a CR before the line end can
  // still be told apart at the limit.
  constexpr std::size_t kRead = kLongestLine + 1;
  char chunk[256];
  std::size_t held = 0;
  bool any = false;
  bool cut = false;  // stopped reading before the line's end
  int c = 0;
  while ((c = buffer.sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
    any = true;
    chunk[held++] = static_cast<char>(c);
    if (held == sizeof chunk) {
      line.append(chunk, held);
      held = 0;
      if (line.size() >= kRead) {
        cut = true;
        break;
      }
    }
  }
  line.append(chunk, held);
  if (cut) {
    // The rest of an overlong line is read past without being stored.
    line.resize(kLongestLine);
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return true;
  }
  if (c == std::char_traits<char>::eof()) {
    in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
    if (!any) return false;
  } else if (!line.empty() && line.back() == '\r') {
    line.pop_back();  // a CR right before the LF is not part of the line
  }
  if (line.size() > kLongestLine) line.resize(kLongestLine);
  return true;
}

}  // namespace layout
