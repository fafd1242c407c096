// A line's length is bounded: readLine keeps the first kLongestLine
// characters and reads past the rest, whatever ends the line.
#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "layout/layout.h"

namespace {

using layout::kLongestLine;

// Characters that differ from their neighbours, so that a line cut in the
// wrong place shows.
std::string pattern(std::size_t n) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

struct LengthCase {
  std::size_t length;  // characters before the line end
  const char* ending;
};

class LongLine : public testing::TestWithParam<LengthCase> {};

// Around the limit and around the reader's own chunks; the next line must be
// read whole, the CR of a CR LF dropped, a last line without end still kept.
TEST_P(LongLine, KeepsTheFirstCharactersAndTheNextLine) {
  const auto& c = GetParam();
  const std::string line = pattern(c.length);
  std::istringstream in(line + c.ending + "next\n");
  std::string got;
  ASSERT_TRUE(layout::readLine(in, got));
  EXPECT_EQ(got, line.substr(0, kLongestLine));
  ASSERT_TRUE(layout::readLine(in, got));
  EXPECT_EQ(got, "next");
  EXPECT_FALSE(layout::readLine(in, got));
}

TEST(LongLine, ALastLineWithoutEndIsKeptCut) {
  for (std::size_t length : {kLongestLine - 1, kLongestLine + 1, 3 * kLongestLine}) {
    std::istringstream in(pattern(length) + "\r");
    std::string got;
    ASSERT_TRUE(layout::readLine(in, got));
    const std::string want = pattern(length) + "\r";  // a CR without LF is a character of the line
    EXPECT_EQ(got, want.substr(0, kLongestLine)) << length;
    EXPECT_FALSE(layout::readLine(in, got));
  }
}

const LengthCase kLengths[] = {
    {kLongestLine - 1, "\n"}, {kLongestLine, "\n"},       {kLongestLine + 1, "\n"},
    {kLongestLine, "\r\n"},   {kLongestLine - 1, "\r\n"}, {kLongestLine + 255, "\n"},
    {kLongestLine + 256, "\n"}, {kLongestLine + 257, "\r\n"}, {5 * kLongestLine + 3, "\n"},
};

INSTANTIATE_TEST_SUITE_P(Layout, LongLine, testing::ValuesIn(kLengths), [](const auto& i) {
  return std::to_string(i.param.length) + (i.param.ending[0] == '\r' ? "_crlf" : "_lf");
});

// A stream that makes up a line of `length` x characters without holding it,
// then a line end and "next".
class Generated : public std::streambuf {
 public:
  explicit Generated(std::size_t length) : left_(length) {}

 protected:
  int_type underflow() override {
    if (left_ > 0) {
      const std::size_t n = left_ < sizeof block_ ? left_ : sizeof block_;
      std::fill_n(block_, n, 'x');
      left_ -= n;
      setg(block_, block_, block_ + n);
    } else if (!tailDone_) {
      tailDone_ = true;
      setg(tail_, tail_, tail_ + 5);
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::size_t left_;
  bool tailDone_ = false;
  char block_[4096];
  char tail_[6] = "\nnext";
};

// Memory stays bounded: a few megabytes without a line end leave a string
// of the kept size, where reading the line whole would hold all of them.
TEST(LongLine, AMegabyteLongLineTakesBoundedMemory) {
  Generated source(8u << 20);
  std::istream in(&source);
  std::string got;
  ASSERT_TRUE(layout::readLine(in, got));
  EXPECT_EQ(got, std::string(kLongestLine, 'x'));
  EXPECT_LT(got.capacity(), 4 * kLongestLine);
  ASSERT_TRUE(layout::readLine(in, got));
  EXPECT_EQ(got, "next");
  EXPECT_FALSE(layout::readLine(in, got));
}

}  // namespace
