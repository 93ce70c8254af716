#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Random.h"

TEST(Random, RangesIncludeBothBoundsAndReplayFromASeed) {
  engine::Random::Seed(7);
  float first = engine::Random::Range(2.0f, 4.0f);
  bool low = false;
  bool high = false;
  for (int i = 0; i < 200000; ++i) {
    int v = engine::Random::RangeInclusive(1, 360);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 360);
    low |= v == 1;
    high |= v == 360;
    float f = engine::Random::Range(4.0f, 2.0f);  // either bound may be the larger
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 4.0f);
  }
  EXPECT_TRUE(low && high);
  EXPECT_EQ(engine::Random::Range(0.0f, 0.0f), 0.0f);
  engine::Random::Seed(7);
  EXPECT_EQ(engine::Random::Range(2.0f, 4.0f), first);
}

// The draws are ours, not the standard library's: the same seed gives these
// numbers on every build (a library's own distributions map the same raw
// output differently).
TEST(Random, ASeedGivesTheSameDrawsOnEveryBuild) {
  engine::Random::Seed(7);
  std::vector<int> whole;
  for (int i = 0; i < 6; ++i) whole.push_back(engine::Random::RangeInclusive(1, 360));
  EXPECT_EQ(whole, (std::vector<int>{136, 331, 79, 247, 62, 349}));
  EXPECT_EQ(engine::Random::Range(-3.0f, 3.0f), 2.00611115f);
  EXPECT_EQ(engine::Random::RangeInclusive(5, 5), 5);
  EXPECT_EQ(engine::Random::RangeInclusive(INT32_MIN, INT32_MAX), -1100000287);
}

TEST(Random, LooksDrawFromTheirOwnStream) {
  engine::Random::Seed(11);
  float plain = engine::Random::Range(0.0f, 1.0f);
  engine::Random::Seed(11);
  for (int i = 0; i < 100; ++i) engine::Random::Cosmetic().InsideUnitSphere();
  EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), plain);
}
