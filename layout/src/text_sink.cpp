// TextSink's way out of its buffer.
#include "text_sink.h"

#include <algorithm>
#include <ostream>

namespace layout::detail {

// Fills the buffer before flushing it: with 1000 of 1024 used, 100 characters go in as 24 and then
// 76.
void TextSink::spill(std::size_t count, char c) {
  while (count > 0) {
    if (used_ == sizeof buffer_) flush();
    const std::size_t n = std::min(count, sizeof buffer_ - used_);
    std::fill_n(buffer_ + used_, n, c);
    used_ += n;
    count -= n;
  }
}

void TextSink::flush() {
  pass({buffer_, used_});
  used_ = 0;
}

// Flushing first keeps the output in order. The append cannot come back here, as a shorter piece
// fits the emptied buffer.
void TextSink::spill(std::string_view s) {
  flush();
  if (s.size() < sizeof buffer_) append(s);
  else pass(s);
}

void TextSink::pass(std::string_view s) {
  if (s.empty()) return;
  if (text_ != nullptr) text_->append(s);
  else stream_->write(s.data(), static_cast<std::streamsize>(s.size()));
}

}  // namespace layout::detail
