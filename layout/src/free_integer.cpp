// Free-form input of one integer.
#include <istream>

#include "layout/layout.h"
#include "number_fields.h"

namespace layout {

int readFreeInteger(std::istream& in, int& value) {
  std::string line;
  for (;;) {
    if (!readLine(in, line)) return kStatusEnd;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) continue;  // an empty line is passed over
    if (line[i] == '/') return kStatusRead;  // the variable stays as it was
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '/') ++end;
    if (end == i) return kStatusBadField;  // a comma before any value
    int v = 0;
    const std::string_view item(line.data() + i, end - i);
    if (item == "+" || item == "-" || !detail::readIntegerField(item, v)) return kStatusBadField;
    value = v;
    return kStatusRead;
  }
}

}  // namespace layout
