// Output of the subcommands: standard output, or a file written whole or not
// at all.
#include "output_file.h"

#include <ostream>

#include <eosdata/write_whole.h>

namespace talvor::batch {

bool writeWhole(const std::string& path, std::string_view text, std::ostream& out, std::string& why) {
  if (path != "-") return eosdata::writeFileWhole(path, text, why);
  out << text;
  return true;
}

}  // namespace talvor::batch
