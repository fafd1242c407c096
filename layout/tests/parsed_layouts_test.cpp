// Layouts are parsed once per thread and kept: a kept parse must never stand
// in for another text, however the texts come and go.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "layout/layout.h"

namespace {

// A layout built at run time in a buffer that is then rewritten in place:
// same address, same length, another text.
TEST(ParsedLayouts, ARewrittenBufferIsParsedAgain) {
  std::string text = "('A=',I3)";
  EXPECT_EQ(layout::format(text, {7}), "A=  7\n");
  text[2] = 'B';
  text[7] = '4';
  EXPECT_EQ(layout::format(text, {7}), "B=   7\n");
  double v = 0.0;
  std::string input = "(F5.0)";
  EXPECT_EQ(layout::parse("12345678", input, {v}), 0);
  EXPECT_EQ(v, 12345.0);
  input[2] = '3';
  EXPECT_EQ(layout::parse("12345678", input, {v}), 0);
  EXPECT_EQ(v, 123.0);
}

// Far more layouts than are kept at once, each used when new and again a
// little later, when its parse is likely kept, each giving its own text.
TEST(ParsedLayouts, ManyLayoutsEachGiveTheirOwnText) {
  std::vector<std::string> layouts;
  for (int k = 0; k < 1500; ++k) layouts.push_back("(' L" + std::to_string(k) + "',2(1X,I" + std::to_string(1 + k % 9) + "))");
  auto want = [](int k) {
    const std::string digits = std::to_string(k % 10);
    const std::string field = std::string(static_cast<std::size_t>(k % 9) + 1 - digits.size(), ' ') + digits;
    return " L" + std::to_string(k) + " " + field + " " + field + "\n";
  };
  for (int k = 0; k < 1500; ++k) {
    for (int used : {k, k < 17 ? 0 : k - 17}) {
      ASSERT_EQ(layout::format(layouts[static_cast<std::size_t>(used)], {used % 10, used % 10}), want(used)) << used;
    }
  }
}

// A layout longer than any that is kept is still written whole.
TEST(ParsedLayouts, AVeryLongLayoutIsWritten) {
  std::string text = "(";
  std::string want;
  for (int k = 0; k < 200; ++k) {
    text += "'ab',1X,";
    want += "ab ";
  }
  text += "I4)";
  EXPECT_EQ(layout::format(text, {42}), want + "  42\n");
}

// Threads keep their own parses: many threads writing the same and their own
// layouts at once each get their own text.
TEST(ParsedLayouts, ThreadsWriteTheirOwnText) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      const std::string own = "('T" + std::to_string(t) + "',F8.3)";
      for (int i = 0; i < 2000; ++i) {
        if (layout::format(own, {i * 0.5}) != "T" + std::to_string(t) + layout::fixed(i * 0.5, 8, 3) + "\n") ++wrong[t];
        if (layout::format("(A3,I6)", {"abc", i}) != "abc" + std::string(6 - std::to_string(i).size(), ' ') +
                                                          std::to_string(i) + "\n")
          ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
