#pragma once
// The log on, quiet and empty: the common start of every test that reads
// what the game wrote to its log.

#include <gtest/gtest.h>

#include "engine/Log.h"

class LogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEnabled(true);
    engine::Log::SetEcho(false);
    engine::Log::TakeLines();
  }
};
