/*
 * Shortens an amount in two roundings: first to a whole number, which picks the suffix, then to
 * tenths of that unit in integer arithmetic. Negative amounts get no suffix, so -5000 reads
 * "-5000".
 */
#include "framework/MoneyFormat.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/PortableMath.h"
#include "framework/NumberText.h"

namespace framework {
namespace {

// Whole numbers from here on are not shortened.
constexpr std::int64_t Trillion = 1'000'000'000'000;

double RoundHalfToEven(double x) {
  double down = std::floor(x);
  double fraction = x - down;
  if (fraction < 0.5) return down;
  if (fraction > 0.5) return down + 1.0;
  // An exact half: 2.5 has the even floor 2 and stays there, while 3.5 has the odd floor 3 and
  // becomes 4.
  return engine::portable::Fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

}  // namespace

float MoneyFormat::calculateFraction(std::int64_t number, std::int64_t divisor) {
  if (divisor == 0) throw std::invalid_argument("calculateFraction: divisor is 0");
  std::int64_t scaled = 0;
  std::int64_t biased = 0;
  // The last test guards the division itself: the lowest 64-bit value divided by -1 has no 64-bit
  // result.
  if (__builtin_mul_overflow(number, std::int64_t{10}, &scaled) ||
      __builtin_add_overflow(scaled, divisor / 2, &biased) ||
      (biased == std::numeric_limits<std::int64_t>::min() && divisor == -1))
    throw std::overflow_error("calculateFraction: " + std::to_string(number) + " is too large");
  // For 1,250 and 1,000 this is (12,500 + 500) / 1,000 = 13, which gives 1.3.
  return static_cast<float>(biased / divisor) * 0.1f;
}

std::string MoneyFormat::toMillionFormat(double number) {
  double rounded = RoundHalfToEven(number);
  // NaN, the infinities and values beyond 64 bits have no whole number to
  // shorten; they read as the plain number.
  if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18) return DefaultFormat(number);
  auto n = static_cast<std::int64_t>(rounded);
  // The float overload writes 7 significant digits, which hides the binary error of the 0.1
  // factor.
  if (n >= 1'000 && n <= 999'999) return DefaultFormat(calculateFraction(n, 1'000)) + "K";
  if (n >= 1'000'000 && n <= 999'999'999) return DefaultFormat(calculateFraction(n, 1'000'000)) + "M";
  if (n >= 1'000'000'000 && n < Trillion) return DefaultFormat(calculateFraction(n, 1'000'000'000)) + "B";
  return std::to_string(n);
}

}  // namespace framework
