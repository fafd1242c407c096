// Where an output statement puts its text: through a fixed buffer into a
// string or a stream, so that a statement's pieces need no heap and a string
// grows once.
#pragma once

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace layout::detail {

class TextSink {
 public:
  explicit TextSink(std::string& text) : text_(&text) {}
  explicit TextSink(std::ostream& stream) : stream_(&stream) {}
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  ~TextSink() { flush(); }

  void append(std::string_view s) {
    if (s.size() <= sizeof buffer_ - used_) {
      s.copy(buffer_ + used_, s.size());
      used_ += s.size();
    } else {
      spill(s);
    }
  }
  void append(std::size_t count, char c) {
    if (count <= sizeof buffer_ - used_) {
      std::memset(buffer_ + used_, c, count);
      used_ += count;
    } else {
      spill(count, c);
    }
  }
  void put(char c) { append(std::string_view(&c, 1)); }
  // Hands what is buffered to the string or the stream.
  void flush();

 private:
  void spill(std::string_view s);
  void spill(std::size_t count, char c);
  void pass(std::string_view s);

  std::string* text_ = nullptr;
  std::ostream* stream_ = nullptr;
  std::size_t used_ = 0;
  char buffer_[1024];
};

}  // namespace layout::detail
