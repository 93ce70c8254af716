#pragma once
// A compact number format for balances and rewards: one decimal place with a
// K, M or B suffix (1.5K, 2M), plain digits below a thousand and from a
// trillion on.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <cstdint>
#include <string>

namespace framework {

class MoneyFormat final {
 public:
  // The number rounded to a whole one (exact halves to the even neighbour),
  // then shown in thousands, millions or billions rounded to one decimal,
  // half up. The thresholds apply to the whole number, so 999,950 reads
  // "1000K".
  static std::string toMillionFormat(double number);

  // (number × 10 + divisor / 2) / divisor in whole numbers, then × 0.1:
  // number / divisor rounded half up to one decimal. Throws
  // std::invalid_argument for a divisor of 0 and std::overflow_error when
  // the whole-number steps do not fit in 64 bits.
  static float calculateFraction(std::int64_t number, std::int64_t divisor);
};

}  // namespace framework
