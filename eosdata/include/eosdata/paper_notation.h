// A value with its ESD in the notation of papers: 112.981(2), 37.10(10).
#pragma once

#include <string>

namespace eosdata {

// The ESD to two significant digits when its first digit is 1, else to one,
// and the value rounded to the same decimal place, the ESD's digits in
// parentheses: 112.981(2), 37.10(10), 296(5), 12300(300). Empty when the ESD
// is not a positive finite number (the caller shows the value alone).
std::string withEsd(double value, double esd);

// A value alone, to six significant digits ("-0.0138029", "4").
std::string plainValue(double value);

}  // namespace eosdata
