// Json text parsed with memory held aside for the destruction of the tree.
#include "json_tree.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace eosdata::detail {
namespace {

// Counts the children of every container in one pass without building
// anything; the most any container has. Text that is not json stops it
// (the parse that follows says why).
class ChildCount : public nlohmann::json_sax<Json> {
 public:
  std::size_t most() const { return most_; }
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool value() {
    if (!open_.empty()) most_ = std::max(most_, ++open_.back());
    return true;
  }
  bool open() {
    value();
    open_.push_back(0);
    return true;
  }
  bool close() {
    if (!open_.empty()) open_.pop_back();
    return true;
  }
  std::vector<std::size_t> open_;  // children so far of each open container
  std::size_t most_ = 0;
};

// The tree's destructor moves the children of a container onto a vector of
// values, which grows as it meets containers inside: three times the
// largest container's children in values is more than it takes.
constexpr std::size_t kReserveFactor = 3 * sizeof(Json);
constexpr std::size_t kReserveBase = 64 * 1024;

// Memory held aside, never touched: the address space a limit counts, given
// back by the destructor. The pointer is volatile so that the compiler
// cannot leave out an allocation nobody reads.
class Reserve {
 public:
  explicit Reserve(std::size_t bytes) : held_(new char[bytes]) {}
  ~Reserve() { delete[] held_; }
  Reserve(const Reserve&) = delete;
  Reserve& operator=(const Reserve&) = delete;

 private:
  char* volatile held_;
};

}  // namespace

void parseJsonTree(std::string_view text, Json& tree) {
  ChildCount count;
  Json::sax_parse(text, &count, nlohmann::json::input_format_t::json, false);
  // Given back when this returns or throws, before the caller's tree is
  // destroyed.
  const Reserve reserve(kReserveBase + kReserveFactor * count.most());
  nlohmann::detail::json_sax_dom_parser<Json> builder(tree, true);
  Json::sax_parse(text, &builder);
}

}  // namespace eosdata::detail
