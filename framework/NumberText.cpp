/*
 * Lets printf round in exponent form, then lays the digits out by hand in plain or exponent
 * notation. The exponent is read after rounding, so a value that rounds up to a power of ten is
 * placed correctly: 9999999.6 at 7 digits becomes "1E+07".
 */
#include "framework/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace framework {

std::string FormatGeneral(double value, int significantDigits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Negative zero compares equal too, so it loses its sign.
  if (value == 0.0) return "0";
  if (significantDigits < 1) significantDigits = 1;
  if (significantDigits > 17) significantDigits = 17;

  // printf rounds correctly to the requested digits; take its mantissa
  // digits and exponent apart and lay them out again.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, value);
  std::string text(buffer);
  bool negative = text[0] == '-';
  std::size_t ePos = text.find('e');
  int exponent = std::atoi(text.c_str() + ePos + 1);
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= -5 && exponent < significantDigits) {
    if (exponent < 0) {
      // 0.00012 has exponent -4 and digits 12, so three zeros go between the point and the digits.
      out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
      auto whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        // 1500 is down to the digits 15 by now, so two zeros are put back to fill its four whole
        // places.
        out += digits + std::string(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole) + "." + digits.substr(whole);
      }
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + exp;
}

}  // namespace framework
