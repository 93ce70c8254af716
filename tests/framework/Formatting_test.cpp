// Number and text formats, and the parsers with their fallbacks and log lines.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/Log.h"
#include "framework/C.h"
#include "framework/MoneyFormat.h"
#include "framework/Vector3Extensions.h"

namespace {

using framework::C;
using framework::MoneyFormat;

// Empties the captured log through TakeLines and keeps the warning texts in the order they were
// logged. Lines of other levels are dropped on the way, so a test cannot look for them afterwards.
// A second call sees just what was logged since the first, which is what lets a loop check its
// cases one by one.
std::vector<std::string> TakeWarnings() {
  std::vector<std::string> out;
  for (const auto& line : engine::Log::TakeLines())
    if (line.level == engine::LogLevel::Warning) out.push_back(line.text);
  return out;
}

class NumberFormats : public WorldFixture {};

struct NumberCase {
  double number;
  const char* text;
};

// The number is rounded to a whole one first, and that whole number picks the suffix before the
// division is rounded to one decimal. So 999.5 becomes 1000 and prints as 1K, while 999950 is
// still under a million, divides to 999.95 and rounds up to 1000K. Changing the order of these
// steps would shift the rows around each threshold.
TEST_F(NumberFormats, MillionFormatRoundsToOneDecimalOnTheWholeNumber) {
  const NumberCase cases[] = {
      {0, "0"},
      {999, "999"},
      {998.5, "998"},            // halves go to the even neighbour...
      {999.5, "1K"},             // ...so this is 1000
      {2.5, "2"},
      {3.5, "4"},
      {-2.5, "-2"},
      {-5000, "-5000"},          // negatives are never shortened
      {1000, "1K"},
      {1049, "1K"},
      {1050, "1.1K"},            // one decimal, half up
      {1500, "1.5K"},
      {12345, "12.3K"},
      {999949, "999.9K"},
      {999950, "1000K"},         // the threshold is on the number, not the rounded value
      {999999, "1000K"},
      {1000000, "1M"},
      {1250000, "1.3M"},
      {2000000, "2M"},
      {999999999, "1000M"},
      {1000000000, "1B"},
      {123456789012.0, "123.5B"},
      {999999999999.0, "1000B"},
      {1e12, "1000000000000"},   // from a trillion on, the plain integer
      {4.5e15, "4500000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(MoneyFormat::toMillionFormat(c.number), c.text) << c.number;
}

// NaN and infinity have no integer to round to, and 1e20 lies beyond the 64-bit integer range of
// about 9.2e18. These inputs must come back as text rather than pass through an integer
// conversion.
TEST_F(NumberFormats, MillionFormatOfNumbersWithNoWholeValueIsThePlainNumber) {
  EXPECT_EQ(MoneyFormat::toMillionFormat(std::nan("")), "NaN");
  EXPECT_EQ(MoneyFormat::toMillionFormat(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(MoneyFormat::toMillionFormat(1e20), "1E+20");
}

// The results match scaling by ten, adding half the divisor and dividing as integers. 1049 gives
// 10990 / 1000 = 10, so 1.0; -1500 gives -14500 / 1000 = -14, so -1.4. The last call overflows
// because a fifth of the largest 64-bit value cannot be multiplied by ten.
TEST_F(NumberFormats, CalculateFractionRoundsHalfUpAndRefusesWhatWouldBreakIt) {
  EXPECT_FLOAT_EQ(MoneyFormat::calculateFraction(1500, 1000), 1.5f);
  EXPECT_FLOAT_EQ(MoneyFormat::calculateFraction(1049, 1000), 1.0f);
  EXPECT_FLOAT_EQ(MoneyFormat::calculateFraction(-1500, 1000), -1.4f);  // truncation toward zero
  EXPECT_THROW(MoneyFormat::calculateFraction(5, 0), std::invalid_argument);
  EXPECT_THROW(MoneyFormat::calculateFraction(std::numeric_limits<std::int64_t>::max() / 5, 1000), std::overflow_error);
}

// Unlike toMillionFormat, this format cuts the fraction instead of rounding it, so 1999 is 1K and
// 999999 is 999K. Below a thousand the decimals survive, as 999.99 shows. 3e18 divided by a
// billion is 3000000000, which is more than a signed 32-bit integer holds.
TEST_F(NumberFormats, MoneyFormatTruncatesToWholeUnits) {
  const NumberCase cases[] = {
      {999, "999"},
      {999.99, "999.99"},
      {1000, "1K"},
      {1999, "1K"},
      {999999, "999K"},
      {2500000, "2M"},
      {1e9, "1B"},
      {-5000, "-5000"},
      {0.5, "0.5"},
      {3e18, "3000000000B"},  // past 32 bits it is still written in full
      {std::nan(""), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(C::GetMoneyFormat(c.number), c.text) << c.number;
}

TEST_F(NumberFormats, OrdinalsHexAndVectors) {
  const std::pair<int, const char*> ordinals[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"},
                                                  {11, "11th"}, {21, "21th"}, {0, "0th"}, {-1, "-1th"}};
  for (const auto& [value, text] : ordinals) EXPECT_EQ(C::GetOrdinalNumber(value), text);

  // Alpha never reaches the text: 7 and 255 leave no trace. Each channel takes two digits, so 10
  // is written 0A.
  EXPECT_EQ(C::ColorToHex(framework::Color32{255, 128, 0, 7}), "#FF8000");
  EXPECT_EQ(C::ColorToHex(framework::Color32{10, 11, 171, 255}), "#0A0BAB");
  // Float channels are scaled by 255 and rounded, so 0.5 gives 127.5 and then 128, which is 80 in
  // hex.
  EXPECT_EQ(C::ColorToHex(engine::Color{1.0f, 0.5f, 0.0f, 0.25f}), "#FF8000");
  // Channels outside 0 to 1 are clamped before scaling: 2.0 ends as FF and -1.0 as 00, while 0.2
  // gives 51, or 33 in hex.
  EXPECT_EQ(C::ColorToHex(engine::Color{2.0f, -1.0f, 0.2f, 1.0f}), "#FF0033");

  EXPECT_EQ(framework::Vector3Extensions::ConvertToString({1.0f, -0.5f, 0.1f}), "( 1,-0.5,0.1 )");
  EXPECT_EQ(framework::Vector3Extensions::ChangeYTo({1, 2, 3}, 9), glm::vec3(1, 9, 3));
}

TEST_F(NumberFormats, RangesAndIndexes) {
  EXPECT_FLOAT_EQ(C::GetRangeValue(0.5f, 2, 4), 3.0f);
  // The factor is not clamped, so it extrapolates past either end: 2 + 1.5 × (4 - 2) = 5, and -0.5
  // gives 1 below.
  EXPECT_FLOAT_EQ(C::GetRangeValue(1.5f, 2, 4), 5.0f);
  EXPECT_FLOAT_EQ(C::GetRangeValue(-0.5f, glm::vec2(2, 4)), 1.0f);

  struct Cyclic {
    int length, current, next;
  };
  // An index whose successor falls outside the length goes to 0 and is not reduced by a remainder:
  // from 7 the successor is 8, and 8 % 3 would have been 2. A length of zero also yields 0, with
  // no division by it.
  const Cyclic cyclic[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 0}, {3, -4, 0}, {0, 0, 0}, {3, 7, 0}};
  for (const auto& c : cyclic) EXPECT_EQ(C::GetNextCyclicIndex(c.length, c.current), c.next) << c.length << "," << c.current;

  EXPECT_TRUE(C::IsIndex(3, 0));
  EXPECT_TRUE(C::IsIndex(3, 2));
  EXPECT_FALSE(C::IsIndex(3, 3));
  EXPECT_FALSE(C::IsIndex(3, -1));
  EXPECT_FALSE(C::IsIndex(0, 0));
}

// On a failing row, digits holds the fallback array. The warning must not be null, since the test
// reads its first character to tell whether one is expected.
struct ParseCase {
  const char* text;
  std::vector<int> digits;
  const char* warning;  // "" when none
};

// The length of the result follows the text, so "7" gives one element, but a failure gives three
// zeros whatever the length was. In "1x2" the valid 1 is thrown away with the rest.
TEST_F(NumberFormats, IntArrayParsesOneDigitPerCharacter) {
  const ParseCase cases[] = {
      {"120", {1, 2, 0}, ""},
      {"7", {7}, ""},
      {"", {0, 0, 0}, "Value is Null or Empty "},
      {"1x2", {0, 0, 0}, "Value Exception 'x' is not a decimal digit"},
      {"-1", {0, 0, 0}, "Value Exception '-' is not a decimal digit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(C::GetIntArray(c.text), c.digits) << c.text;
    auto warnings = TakeWarnings();
    if (*c.warning) {
      EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.text;
    } else {
      EXPECT_TRUE(warnings.empty()) << c.text;
    }
  }
}

TEST_F(NumberFormats, FloatValuesAndVectorsFallBackWithAWarning) {
  // Spaces around a piece, a leading plus and an exponent are accepted, so "+3e1 " reads as 30.
  auto values = C::GetFloatValues("1.5;-2; +3e1 ", ';');
  ASSERT_TRUE(values);
  EXPECT_EQ(*values, (std::vector<float>{1.5f, -2.0f, 30.0f}));
  EXPECT_TRUE(TakeWarnings().empty());

  struct Bad {
    const char* text;
    const char* warning;
  };
  // A separator at the end opens one more, empty piece, which is why "1;2;" fails. 1e99 is well
  // formed but exceeds the largest float, about 3.4e38, and so has a warning of its own.
  const Bad bad[] = {
      {"", "Value is Null or Empty "},
      {"1;;2", "Value Exception '' is not a number"},
      {"1;2;", "Value Exception '' is not a number"},
      {"1;abc", "Value Exception 'abc' is not a number"},
      {"1e99", "Value Exception '1e99' is out of range"},
      {"1,5", "Value Exception '1,5' is not a number"},
      {"0x10", "Value Exception '0x10' is not a number"},
      {"+ 5", "Value Exception '+ 5' is not a number"},
      {"++5", "Value Exception '++5' is not a number"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(C::GetFloatValues(b.text, ';')) << b.text;
    EXPECT_EQ(TakeWarnings(), std::vector<std::string>{b.warning}) << b.text;
  }

  // Parts after the third are ignored. With fewer than three the result is a vector of ones.
  EXPECT_EQ(C::GetVector3("1;2;3;4", ';'), glm::vec3(1, 2, 3));
  EXPECT_TRUE(TakeWarnings().empty());
  EXPECT_EQ(C::GetVector3("1;2", ';'), glm::vec3(1, 1, 1));
  EXPECT_EQ(TakeWarnings(), std::vector<std::string>{"Get Vector3 is one"});
  EXPECT_EQ(C::GetVector3("1;x;3", ';'), glm::vec3(1, 1, 1));
  // The parser warns about the bad piece first and GetVector3 then adds its own line, so the order
  // of the two is part of the check.
  EXPECT_EQ(TakeWarnings(), (std::vector<std::string>{"Value Exception 'x' is not a number", "Get Vector3 is one"}));
}

// The sign takes three bytes after nine ASCII characters, so both sizes are 12: bytes are counted,
// not characters.
TEST_F(NumberFormats, Utf8RoundTripsAndRefusesMalformedBytes) {
  std::string text = "Sky Dart \xE2\x9C\x88";  // an aeroplane sign
  auto bytes = C::GetUtf8Bytes(text);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), text.size());
  EXPECT_EQ(C::GetUtf8String(*bytes), text);

  const std::vector<std::vector<std::uint8_t>> malformed = {
      {0xC3},                    // cut short
      {0xC0, 0xAF},              // overlong
      {0xED, 0xA0, 0x80},        // a surrogate
      {0xF4, 0x90, 0x80, 0x80},  // past U+10FFFF
      {0x80},                    // a stray continuation
  };
  for (const auto& m : malformed) EXPECT_FALSE(C::GetUtf8String(m));
  // The check works in this direction too, because the byte FF cannot occur in UTF-8.
  EXPECT_FALSE(C::GetUtf8Bytes(std::string("\xFF")));
}

TEST_F(NumberFormats, TimeStampIsFourteenDigits) {
  std::string stamp = C::GetTimeStamp();
  ASSERT_EQ(stamp.size(), 14u);
  for (char c : stamp) EXPECT_TRUE(c >= '0' && c <= '9') << stamp;
  // The stamp begins with the century, so the year is written first and with four digits.
  EXPECT_EQ(stamp.substr(0, 2), "20");
}

}  // namespace
