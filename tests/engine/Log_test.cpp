// The log's lines: pieces joined as written, and nothing at all (not even the
// text of a piece) made while the log is off.

#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"

namespace {

// A piece that counts how often it is turned into text.
struct Counted {
  int* conversions;
  operator std::string_view() const {
    ++*conversions;
    return "counted";
  }
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Log::SetEnabled(true);
    engine::Log::TakeLines();
  }
  void TearDown() override { engine::Log::SetEnabled(true); }
};

TEST_F(LogTest, PiecesAreJoinedAsWritten) {
  const std::string name = "Player";
  engine::Log::Error(name, ":Collide Coin:", std::string("Coin"), ' ', 3, ':', static_cast<std::size_t>(12), " ", -1.5);
  engine::Log::Info("plain");
  auto lines = engine::Log::TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  EXPECT_EQ(lines[0].text, "Player:Collide Coin:Coin 3:12 -1.500000");
  EXPECT_EQ(lines[1].text, "plain");
}

TEST_F(LogTest, AnOffLogBuildsNothing) {
  int conversions = 0;
  engine::Log::SetEnabled(false);
  engine::Log::Warning("one ", Counted{&conversions}, 2);
  EXPECT_EQ(conversions, 0);
  engine::Log::SetEnabled(true);
  engine::Log::Warning("one ", Counted{&conversions}, 2);
  EXPECT_EQ(conversions, 1);
  auto lines = engine::Log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "one counted2");
}

}  // namespace
