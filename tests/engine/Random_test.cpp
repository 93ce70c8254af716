#include <gtest/gtest.h>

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
