// Output of the subcommands: standard output, or a file written by the
// rules of eosdata's writer.
#include "output_file.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include <eosdata/write_whole.h>

namespace talvor::batch {

bool writeWhole(const std::string& path, std::string_view text, std::ostream& out, std::string& why) {
  if (path == "-") {
    out << text;
    return true;
  }
  out.flush();
  return eosdata::writeFileWhole(path, text, why);
}

namespace {

// A device, FIFO or socket: written to in place, so that naming it twice
// loses nothing.
bool writtenInPlace(const std::string& name) {
  std::error_code error;
  const auto type = std::filesystem::status(name, error).type();
  return !error && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found;
}

}  // namespace

std::string outputOverInput(std::string_view option, const std::string& output,
                            const std::vector<std::string>& inputs, std::string_view kind) {
  if (output.empty() || output == "-") return {};
  for (const std::string& input : inputs) {
    if ((output == input && !writtenInPlace(output)) || eosdata::namesSameFile(output, input))
      return std::string(option) + " names the " + std::string(kind) + " " + input +
             ", which it would replace: give another name";
  }
  return {};
}

bool writtenOrSaid(std::string_view command, const std::string& output, std::string_view text, std::ostream& out,
                   std::ostream& err) {
  std::string why;
  if (writeWhole(output.empty() ? "-" : output, text, out, why)) return true;
  err << command << ": cannot write " << output << ": " << why << "\n";
  return false;
}

}  // namespace talvor::batch
