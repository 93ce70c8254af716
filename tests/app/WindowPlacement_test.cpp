// The window's place between runs: what was saved comes back, and a file
// that cannot be read gives the default place, is kept aside and is said
// once, never stopping the game.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <SDL.h>

#include "WorldFixture.h"
#include "app/Game.h"
#include "engine/sdl/SdlWindow.h"

namespace {

namespace fs = std::filesystem;

class WindowPlacementTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir = fs::temp_directory_path() / ("skydart-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "window.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(file) << text; }
  static void ExpectDefault(const engine::WindowPlacement& p) {
    engine::WindowPlacement fresh;
    EXPECT_EQ(p.width, fresh.width);
    EXPECT_EQ(p.height, fresh.height);
    EXPECT_FALSE(p.x.has_value());
    EXPECT_FALSE(p.fullscreen);
  }

  fs::path dir;
  fs::path file;
};

TEST_F(WindowPlacementTest, WhatWasSavedComesBack) {
  ExpectDefault(app::LoadWindowPlacement(file));
  EXPECT_TRUE(engine::Log::TakeLines().empty()) << "no file yet is the first run, not a fault";
  engine::WindowPlacement saved{.width = 600, .height = 1000, .x = 40, .y = -10, .fullscreen = true};
  app::SaveWindowPlacement(file, saved);
  engine::WindowPlacement loaded = app::LoadWindowPlacement(file);
  EXPECT_EQ(loaded.width, 600);
  EXPECT_EQ(loaded.height, 1000);
  EXPECT_EQ(loaded.x, 40);
  EXPECT_EQ(loaded.y, -10);
  EXPECT_TRUE(loaded.fullscreen);
  EXPECT_FALSE(fs::exists(dir / "window.json.tmp"));
}

TEST_F(WindowPlacementTest, AFileThatCannotBeReadGivesTheDefaultAndIsKeptAside) {
  for (const char* text : {"{not json", R"({"width": "wide", "height": 800})", R"({"width": 0, "height": 800})",
                           R"({"width": 99999, "height": 800})", "[]"}) {
    SCOPED_TRACE(text);
    Write(text);
    ExpectDefault(app::LoadWindowPlacement(file));
    EXPECT_FALSE(fs::exists(file));
    std::ifstream aside(dir / "window.json.damaged");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, text);
    auto lines = engine::Log::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("window.json"), std::string::npos);
  }
}

// The file is the player's: a FIFO in its place must not hang the start, and
// a link planted where the temporary file goes must not be written through.
TEST_F(WindowPlacementTest, AFifoIsNotWaitedForAndAPlantedLinkIsNotWrittenThrough) {
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  ExpectDefault(app::LoadWindowPlacement(file));
  EXPECT_EQ(engine::Log::TakeLines().size(), 1u);
  fs::remove(file);
  fs::remove(dir / "window.json.damaged");

  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, dir / "window.json.tmp");
  app::SaveWindowPlacement(file, {.width = 600, .height = 1000, .x = {}, .y = {}, .fullscreen = false});
  std::ifstream in(victim);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep me");
  EXPECT_EQ(app::LoadWindowPlacement(file).width, 600);
}

// A saved file the window cannot use opens a window the display can show:
// a size larger than the screen is cut to it (a 16384 square drew six times
// the pixels of the screen each frame), and sizes that are no size at all
// (negative, zero, words, numbers past any int) are kept aside and open at
// the default. The largest opens for real, on SDL's dummy display (1024x768).
TEST_F(WindowPlacementTest, ASavedSizeTheDisplayCannotShowOpensASaneWindow) {
  for (const char* text : {R"({"width": -600, "height": -1000})", R"({"width": 0, "height": 0})",
                           R"({"width": "wide", "height": "tall"})", R"({"width": 1e300, "height": 1e300})",
                           R"({"width": 4294967896, "height": 4294968296})"}) {
    SCOPED_TRACE(text);
    Write(text);
    ExpectDefault(app::LoadWindowPlacement(file));
    EXPECT_TRUE(fs::exists(dir / "window.json.damaged"));
    fs::remove(dir / "window.json.damaged");
  }
  engine::Log::TakeLines();

  Write(R"({"width": 16384, "height": 16384, "x": 0, "y": 0})");
  engine::WindowOptions options;
  options.placement = app::LoadWindowPlacement(file);
  EXPECT_EQ(options.placement.width, 16384) << "a size a display could have is the window's to cut";
  EXPECT_FALSE(fs::exists(dir / "window.json.damaged"));
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_Rect usable{};
  int opened[2] = {0, 0};
  int frames = 0;
  options.afterPresent = [&] {
    if (frames++ == 0) {
      SDL_GetDisplayUsableBounds(0, &usable);
      // The game's one window, as SDL made it.
      if (SDL_Window* window = SDL_GetWindowFromID(1)) SDL_GetWindowSize(window, &opened[0], &opened[1]);
    }
    return frames < 3;
  };
  engine::WindowPlacement closedAt;
  options.onClose = [&](const engine::WindowPlacement& p) { closedAt = p; };
  ASSERT_EQ(engine::RunWindow(world, options, [](bool) {}), 0);
  ASSERT_GT(usable.w, 0);
  for (int size : {opened[0], closedAt.width}) {
    EXPECT_GE(size, engine::minimumWindowWidth);
    EXPECT_LE(size, std::max(usable.w, engine::minimumWindowWidth));
  }
  for (int size : {opened[1], closedAt.height}) {
    EXPECT_GE(size, engine::minimumWindowHeight);
    EXPECT_LE(size, std::max(usable.h, engine::minimumWindowHeight));
  }
  // What the window hands back at close is what the next start reads.
  app::SaveWindowPlacement(file, closedAt);
  const engine::WindowPlacement next = app::LoadWindowPlacement(file);
  EXPECT_EQ(next.width, closedAt.width);
  EXPECT_EQ(next.height, closedAt.height);
}

}  // namespace
