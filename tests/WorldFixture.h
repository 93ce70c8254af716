#pragma once
// A world of the test's own, made current, with the log on, quiet and empty:
// the common start of every test that builds objects by hand.

#include "LogFixture.h"
#include "engine/World.h"

class WorldFixture : public LogFixture {
 protected:
  void SetUp() override {
    world.MakeCurrent();
    LogFixture::SetUp();
  }
  engine::World world;
};
