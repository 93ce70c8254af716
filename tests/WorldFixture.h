#pragma once
// A world of the test's own, made current, with the log on, quiet and empty:
// the common start of every test that builds objects by hand.

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/World.h"

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world.MakeCurrent();
    engine::Log::SetEnabled(true);
    engine::Log::SetEcho(false);
    engine::Log::TakeLines();
  }
  engine::World world;
};
