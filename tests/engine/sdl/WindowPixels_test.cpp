// Pixels put straight onto an X window (the kept first screen, shown with
// no textured draw): on a virtual X server of its own, the window then holds
// exactly those pixels, and what cannot be put exactly is left alone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include "engine/sdl/WindowPixels.h"

namespace {

// An X server for this test alone, on a display number it picks itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(pipeFds[0]);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      const std::string fd = std::to_string(pipeFds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    char number[32] = {};
    ssize_t got = 0;
    for (ssize_t n; got < static_cast<ssize_t>(sizeof number) - 1 &&
                    (n = ::read(pipeFds[0], number + got, sizeof number - 1 - static_cast<std::size_t>(got))) > 0;)
      if (std::string(number, static_cast<std::size_t>(got += n)).find('\n') != std::string::npos) break;
    ::close(pipeFds[0]);
    if (got > 0) name = ":" + std::string(number, static_cast<std::size_t>(got - 1));
  }
  ~VirtualDisplay() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  std::string name;  // empty: no server

 private:
  pid_t pid = -1;
};

class WindowPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Started by the first test that needs it (each test runs in a process
    // of its own), and ended with the process.
    static VirtualDisplay display;
    if (display.name.empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    ::setenv("DISPLAY", display.name.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // No session bus goes with this X server (looking for one leaves
    // libdbus's buffers behind for the leak checker).
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("pixels", 0, 0, width, height, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  }
  // SDL stays started until the process ends: SDL_Quit unloads what its X11
  // driver loaded, whose allocations the leak checker would then report.
  void TearDown() override {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
  // A picture every pixel of which differs from its neighbours.
  static SDL_Surface* Pattern(int w, int h, Uint32 format) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
            SDL_MapRGBA(s->format, static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 5), static_cast<Uint8>(x ^ y), 255);
    return s;
  }
  // The window's pixels as the X server has them, as 0xRRGGBB.
  std::vector<Uint32> OnScreen() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_TRUE(SDL_GetWindowWMInfo(window, &info));
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, width, height, AllPlanes, ZPixmap);
    std::vector<Uint32> pixels;
    for (int y = 0; image && y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(static_cast<Uint32>(XGetPixel(image, x, y)) & 0xffffffu);
    if (image) XDestroyImage(image);
    return pixels;
  }
  static std::vector<Uint32> Expected(SDL_Surface* s) {
    std::vector<Uint32> pixels;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
        pixels.push_back(Uint32(r) << 16 | Uint32(g) << 8 | b);
      }
    return pixels;
  }

  static constexpr int width = 96;
  static constexpr int height = 64;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST_F(WindowPixelsTest, TheWindowHoldsExactlyThePixelsPut) {
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XRGB8888}) {
    SDL_Surface* picture = Pattern(width, height, format);
    ASSERT_TRUE(engine::PutOnWindow(window, picture)) << SDL_GetPixelFormatName(format);
    EXPECT_EQ(OnScreen(), Expected(picture)) << SDL_GetPixelFormatName(format);
    SDL_FreeSurface(picture);
  }
}

TEST_F(WindowPixelsTest, WhatCannotBePutExactlyIsLeftAlone) {
  const std::vector<Uint32> before = OnScreen();
  const struct {
    const char* what;
    int w;
    int h;
    Uint32 format;
  } cases[] = {
      {"narrower than the window", width - 1, height, SDL_PIXELFORMAT_ARGB8888},
      {"taller than the window", width, height + 1, SDL_PIXELFORMAT_ARGB8888},
      {"its bytes in another order", width, height, SDL_PIXELFORMAT_ABGR8888},
  };
  for (const auto& c : cases) {
    SDL_Surface* picture = Pattern(c.w, c.h, c.format);
    EXPECT_FALSE(engine::PutOnWindow(window, picture)) << c.what;
    EXPECT_EQ(OnScreen(), before) << c.what;
    SDL_FreeSurface(picture);
  }
  EXPECT_FALSE(engine::PutOnWindow(window, nullptr));
}

}  // namespace
