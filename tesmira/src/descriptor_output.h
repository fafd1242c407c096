// An output stream buffer over a file descriptor that keeps the reason of
// the first write that failed, so that a program can say at its end why its
// output was lost.
#pragma once

#include <streambuf>

namespace tesmira {

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) { setp(buffer_, buffer_ + sizeof buffer_); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The errno of the first write that failed; 0 while none has. Text given
  // after a failure is dropped.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  int descriptor_;
  int error_ = 0;
  char buffer_[4096];
};

}  // namespace tesmira
