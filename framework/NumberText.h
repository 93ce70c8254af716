#pragma once
// The game's default way of writing a number as text, shared by the money
// formats, the vector text and the timers: the value rounded to a number of
// significant digits (15 for double precision, 7 for single), trailing zeros
// dropped, no thousands separators, "." as the decimal point; very large or
// very small values in exponent form ("1E+20", "1E-06"). NaN and the
// infinities read "NaN", "Infinity" and "-Infinity".

#include <string>

namespace framework {

std::string FormatGeneral(double value, int significantDigits);
inline std::string DefaultFormat(double value) { return FormatGeneral(value, 15); }
inline std::string DefaultFormat(float value) { return FormatGeneral(value, 7); }

}  // namespace framework
