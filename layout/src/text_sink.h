// Where an output statement puts its text: straight into a string, or through
// a fixed buffer into a stream, so that writing a statement needs no heap.
#pragma once

#include <cstddef>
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
    if (text_ != nullptr) text_->append(s);
    else if (s.size() <= sizeof buffer_ - used_) {
      s.copy(buffer_ + used_, s.size());
      used_ += s.size();
    } else {
      spill(s);
    }
  }
  void append(std::size_t count, char c);
  void put(char c) { append(std::string_view(&c, 1)); }
  // Hands what is buffered to the stream.
  void flush();

 private:
  void spill(std::string_view s);

  std::string* text_ = nullptr;
  std::ostream* stream_ = nullptr;
  std::size_t used_ = 0;
  char buffer_[1024];
};

}  // namespace layout::detail
