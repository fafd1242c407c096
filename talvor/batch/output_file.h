// Output of the subcommands: standard output, or a file written by the rules
// of eosdata::writeFileWhole (whole or not at all; devices in place).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace talvor::batch {

// Writes `text` to the output `path`; "-" is standard output (`out`), which
// is flushed first for any other name, so that /dev/stdout follows what
// `out` holds. False with the reason when it cannot.
bool writeWhole(const std::string& path, std::string_view text, std::ostream& out, std::string& why);

// writeWhole to `output` (empty: standard output), or the message
// "COMMAND: cannot write OUTPUT: reason" on `err` and false.
bool writtenOrSaid(std::string_view command, const std::string& output, std::string_view text, std::ostream& out,
                   std::ostream& err);

// The message of a usage error when an output (`option`, say "-o", naming
// `output`) would replace one of `inputs` (of the `kind` "input file" or
// "model file"); empty when it would not. Said before anything is read.
std::string outputOverInput(std::string_view option, const std::string& output,
                            const std::vector<std::string>& inputs, std::string_view kind);

}  // namespace talvor::batch
