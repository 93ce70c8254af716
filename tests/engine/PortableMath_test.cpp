/*
 * Holds the portable math functions to three standards: close to the C library over wide ranges,
 * bit-for-bit right at the edges, and exact for the remainders. The sweeping tests draw repeatable
 * inputs from one fixed generator, then compare results either by distance in representable floats
 * or by raw bits. The last test ties the same functions to Box2D, so a physics build that used
 * another sine, cosine or arctangent would fail here.
 */
#include "engine/PortableMath.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace pm = engine::portable;

// Comparing these bits is stricter than ==, which calls -0 and +0 equal. The copy through memcpy
// reads the representation without breaking the aliasing rules.
std::uint32_t Bits(float x) {
  std::uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Distance in units in the last place between two finite floats.
std::int64_t Ulps(float a, float b) {
  // Float bits are sign and magnitude, so negative values count the wrong way. Mapping them to
  // minus their magnitude puts all finite floats on one integer line: 0x80000001 becomes -1 and
  // 0x00000001 stays 1, two steps apart. Both zeros map to 0, so this distance cannot tell them
  // apart.
  auto ordered = [](float x) {
    const auto u = static_cast<std::int64_t>(Bits(x));
    return u & 0x80000000 ? 0x80000000 - u : u;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// A fixed spread of inputs, so every run checks the same ones.
std::vector<float> Spread(float lo, float hi, int count) {
  std::vector<float> xs;
  // The unsigned state wraps modulo 2^64, which is well defined, so the sequence is the same on
  // every platform. Every call starts from this seed, so two calls yield the same underlying
  // fractions.
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < count; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the top 53 bits, which a double holds exactly, and dividing by 2^53 gives a
    // fraction from 0 up to but not including 1.
    const double u = static_cast<double>(state >> 11) / 9007199254740992.0;
    xs.push_back(static_cast<float>(lo + (hi - lo) * u));
  }
  return xs;
}

struct Accuracy {
  std::string name;
  // Arguments are passed in the function's own order, so for atan2 the first one, and the first
  // range, is y.
  std::function<float(float, float)> ours;
  // The true value, from the C library in double precision.
  std::function<double(double, double)> reference;
  float lo, hi;
  // The second argument's range (unused by one-argument functions).
  float lo2, hi2;
};

TEST(PortableMath, WithinOneUlpOfTheTrueValueAndMostlyCorrectlyRounded) {
  const std::vector<Accuracy> table = {
      {"sin", [](float x, float) { return pm::Sin(x); }, [](double x, double) { return std::sin(x); }, -700, 700, 0, 0},
      {"sin small", [](float x, float) { return pm::Sin(x); }, [](double x, double) { return std::sin(x); }, -1e-3f,
       1e-3f, 0, 0},
      {"cos", [](float x, float) { return pm::Cos(x); }, [](double x, double) { return std::cos(x); }, -700, 700, 0, 0},
      {"cos far", [](float x, float) { return pm::Cos(x); }, [](double x, double) { return std::cos(x); }, 1e5f, 8e5f,
       0, 0},
      {"atan2", [](float y, float x) { return pm::Atan2(y, x); },
       [](double y, double x) { return std::atan2(y, x); }, -50, 50, -50, 50},
      {"atan2 steep", [](float y, float x) { return pm::Atan2(y, x); },
       [](double y, double x) { return std::atan2(y, x); }, -1e4f, 1e4f, -1e-2f, 1e-2f},
      {"asin", [](float x, float) { return pm::Asin(x); }, [](double x, double) { return std::asin(x); }, -1, 1, 0, 0},
      {"acos", [](float x, float) { return pm::Acos(x); }, [](double x, double) { return std::acos(x); }, -1, 1, 0, 0},
      {"exp", [](float x, float) { return pm::Exp(x); }, [](double x, double) { return std::exp(x); }, -80, 80, 0, 0},
      {"pow", [](float x, float y) { return pm::Pow(x, y); }, [](double x, double y) { return std::pow(x, y); }, 1e-3f,
       4, -30, 30},
      {"pow per frame", [](float x, float y) { return pm::Pow(x, y); },
       [](double x, double y) { return std::pow(x, y); }, 0, 1, 0, 3},
  };
  constexpr int count = 40000;
  for (const Accuracy& row : table) {
    const std::vector<float> xs = Spread(row.lo, row.hi, count);
    // Both spreads share a seed, so pairing equal indices would put every (x, y) on one straight
    // line. Reading ys seven places ahead breaks that link, and the extra seven values keep the
    // index in bounds.
    const std::vector<float> ys = Spread(row.lo2, row.hi2, count + 7);
    std::int64_t worst = 0;
    int exact = 0;
    for (int i = 0; i < count; ++i) {
      const float got = row.ours(xs[i], ys[i + 7]);
      const auto want = static_cast<float>(row.reference(xs[i], ys[i + 7]));
      const std::int64_t ulps = Ulps(got, want);
      worst = std::max(worst, ulps);
      exact += ulps == 0;
      // Reports the first bad input of a row and then leaves it, so one broken function does not
      // print thousands of failures.
      if (ulps > 1) ADD_FAILURE() << row.name << "(" << xs[i] << ", " << ys[i + 7] << ") = " << got << ", not " << want;
      if (ulps > 1) break;
    }
    EXPECT_LE(worst, 1) << row.name;
    // With 40000 inputs at least 39960 must match exactly, so up to 40 may be one step off.
    EXPECT_GE(exact, count * 999 / 1000) << row.name << ": correctly rounded on only " << exact << " of " << count;
  }
}

TEST(PortableMath, EdgesAnswerAsTheStandardSays) {
  const float inf = std::numeric_limits<float>::infinity();
  const float pi = 3.14159265f;
  struct Case {
    const char* what;
    float got, want;
  };
  const std::vector<Case> cases = {
      {"atan2(+0, +0)", pm::Atan2(0.0f, 0.0f), 0.0f},
      {"atan2(-0, +0)", pm::Atan2(-0.0f, 0.0f), -0.0f},
      {"atan2(+0, -0)", pm::Atan2(0.0f, -0.0f), pi},
      {"atan2(-0, -1)", pm::Atan2(-0.0f, -1.0f), -pi},
      {"atan2(1, 0)", pm::Atan2(1.0f, 0.0f), pi / 2},
      {"atan2(-1, 0)", pm::Atan2(-1.0f, 0.0f), -pi / 2},
      {"atan2(inf, -inf)", pm::Atan2(inf, -inf), 3 * pi / 4},
      {"atan2(1, -inf)", pm::Atan2(1.0f, -inf), pi},
      {"atan2(1, 1)", pm::Atan2(1.0f, 1.0f), pi / 4},
      {"sin(-0)", pm::Sin(-0.0f), -0.0f},
      {"cos(0)", pm::Cos(0.0f), 1.0f},
      {"asin(1)", pm::Asin(1.0f), pi / 2},
      {"acos(-1)", pm::Acos(-1.0f), pi},
      {"exp(0)", pm::Exp(0.0f), 1.0f},
      {"exp(-200)", pm::Exp(-200.0f), 0.0f},
      {"exp(200)", pm::Exp(200.0f), inf},
      {"pow(0, 2)", pm::Pow(0.0f, 2.0f), 0.0f},
      {"pow(-0, 3)", pm::Pow(-0.0f, 3.0f), -0.0f},
      {"pow(0, -1)", pm::Pow(0.0f, -1.0f), inf},
      {"pow(-2, 3)", pm::Pow(-2.0f, 3.0f), -8.0f},
      {"pow(-2, 2)", pm::Pow(-2.0f, 2.0f), 4.0f},
      {"pow(nan, 0)", pm::Pow(std::nanf(""), 0.0f), 1.0f},
      {"pow(1, inf)", pm::Pow(1.0f, inf), 1.0f},
      {"pow(0.5, inf)", pm::Pow(0.5f, inf), 0.0f},
      {"pow(2, -inf)", pm::Pow(2.0f, -inf), 0.0f},
      {"pow(2, 10)", pm::Pow(2.0f, 10.0f), 1024.0f},
  };
  // Bits are compared so that a zero of the wrong sign fails, as in atan2(-0, +0).
  for (const Case& c : cases) EXPECT_EQ(Bits(c.got), Bits(c.want)) << c.what << " = " << c.got;
  // NaN has many bit patterns, so these results are tested with isnan and not against one expected
  // value.
  for (float nan : {pm::Sin(inf), pm::Cos(std::nanf("")), pm::Atan2(std::nanf(""), 1.0f), pm::Asin(1.5f),
                    pm::Acos(-2.0f), pm::Pow(-2.0f, 0.5f), pm::Fmod(1.0f, 0.0f), pm::Fmod(inf, 1.0f),
                    pm::Remainder(1.0f, 0.0f)})
    EXPECT_TRUE(std::isnan(nan));
}

// The remainders are exact, so every correct library gives the same bits.
TEST(PortableMath, RemaindersAreExact) {
  const std::vector<float> xs = Spread(-5000, 5000, 20000);
  const std::vector<float> ys = Spread(-400, 400, 20003);
  // These pairs cover signed zero, subnormals, huge quotients and ties. Remainder rounds the
  // quotient to the nearest integer, ties to even: 5/2 = 2.5 goes to 2 and leaves 1, 7/2 = 3.5
  // goes to 4 and leaves -1, while Fmod gives 1 for both.
  std::vector<std::pair<float, float>> pairs = {
      {720.0f, 360.0f}, {-0.0f, 360.0f}, {-1e-30f, 360.0f}, {3e38f, 360.0f},  {1e-40f, 3e-41f},
      {7.0f, 2.0f},     {5.0f, 2.0f},    {-5.0f, 2.0f},     {180.0f, 360.0f}, {540.0f, 360.0f},
      {1.0f, std::numeric_limits<float>::infinity()}};
  for (int i = 0; i < 20000; ++i) pairs.emplace_back(xs[i], ys[i + 3]);
  for (const auto& [x, y] : pairs) {
    EXPECT_EQ(Bits(pm::Fmod(x, y)), Bits(std::fmod(x, y))) << "fmod(" << x << ", " << y << ")";
    EXPECT_EQ(Bits(pm::Remainder(x, y)), Bits(std::remainder(x, y))) << "remainder(" << x << ", " << y << ")";
    // Multiplying by a double constant gives values that mostly do not fit a float, so the check
    // below would notice precision lost by narrowing.
    const double dx = x * 1.000000123456789;
    EXPECT_EQ(pm::Fmod(dx, 0.5), std::fmod(dx, 0.5)) << "fmod(" << dx << ", 0.5)";
  }
}

// The physics turns its bodies with our sine and cosine, both in its own
// compiled step and in the inline rotations the game compiles from its
// headers.
TEST(PortableMath, ThePhysicsRotatesWithOurs) {
  b2World world(b2Vec2(0.0f, 0.0f));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  for (float angle : Spread(-40, 40, 500)) {
    body->SetTransform(b2Vec2(0.0f, 0.0f), angle);
    const b2Rot inHeader(angle);
    ASSERT_EQ(Bits(body->GetTransform().q.s), Bits(pm::Sin(angle))) << angle;
    ASSERT_EQ(Bits(body->GetTransform().q.c), Bits(pm::Cos(angle))) << angle;
    ASSERT_EQ(Bits(inHeader.s), Bits(pm::Sin(angle))) << angle;
    // The angle comes back folded into -pi to pi, so it is compared with Atan2 of our sine and
    // cosine, not with the input: 10 returns as about -2.566.
    ASSERT_EQ(Bits(b2Rot(angle).GetAngle()), Bits(pm::Atan2(pm::Sin(angle), pm::Cos(angle)))) << angle;
  }
}

}  // namespace
