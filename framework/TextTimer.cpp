#include "framework/TextTimer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/World.h"

namespace framework {

void TextTimer::OnShown() {
  timerCount = 0.0f;
  timerText = gameObject().GetComponent<engine::Text>();
}

void TextTimer::OnFrame() {
  timerCount += world().time().deltaTime;
  if (engine::Text* text = timerText.get()) text->text = TenthsText(timerCount);
}

// One decimal, halves rounded away from zero (0.25 s shows 0.3), as a
// player reads a stopwatch; printf would round them to even. The count is
// rounded once, from the shortest decimal that reads back as the same float
// (0.35f is 0.3499999... in binary but stands for 0.35, so it shows 0.4),
// and only that decimal's first digit past the tenths decides: 0.1496 shows
// 0.1, never 0.15 and then 0.2.
std::string TextTimer::TenthsText(float seconds) {
  const bool negative = std::signbit(seconds);
  const float magnitude = std::fabs(seconds);
  if (!std::isfinite(magnitude)) return negative ? "-0.0" : "0.0";
  long long tenths = 0;
  if (magnitude >= 1e7f) {
    // Every float this large is a whole number.
    tenths = static_cast<long long>(magnitude) * 10;
  } else {
    // The shortest "d.ddde±x" that reads back as the same float.
    char digits[32] = {};
    for (int precision = 0; precision < 9; ++precision) {
      std::snprintf(digits, sizeof digits, "%.*e", precision, static_cast<double>(magnitude));
      if (std::strtof(digits, nullptr) == magnitude) break;
    }
    long long mantissa = 0;
    int count = 0;
    const char* c = digits;
    for (; *c && *c != 'e'; ++c)
      if (*c >= '0' && *c <= '9') {
        mantissa = mantissa * 10 + (*c - '0');
        ++count;
      }
    const int exponent = *c == 'e' ? std::atoi(c + 1) : 0;
    // The count in hundredths, cut (not rounded) after its last digit.
    long long hundredths = mantissa;
    for (int shift = exponent - count + 3; shift > 0; --shift) hundredths *= 10;
    for (int shift = exponent - count + 3; shift < 0; ++shift) hundredths /= 10;
    tenths = hundredths / 10 + (hundredths % 10 >= 5 ? 1 : 0);
  }
  return std::string(negative && tenths ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace framework
