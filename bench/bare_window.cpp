// The start-up floor: a bare SDL window of the game's size, opened the way
// the game opens its own, cleared and presented once. It prints
// {"firstFrameMs": …} (exec to that first present, measured as the game
// measures its own) and quits, so scripts/startup.sh can set the game's
// first menu frame beside it in the same run.

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <SDL.h>

namespace {

using Clock = std::chrono::steady_clock;

// The process's age at this moment: the kernel's record of its start (clock
// ticks since boot, /proc/self/stat field 22) against the boot clock.
double MillisecondsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1.0;
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) std::from_chars(field.data(), field.data() + field.size(), startTicks);
  timespec boot{};
  if (startTicks == 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1.0;
  const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
  const double start = static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return std::round((now - start) * 1e4) / 10.0;
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, 720, 1280);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  const double firstFrameMs = MillisecondsSinceExec();
  std::printf("{\"firstFrameMs\":%.1f}\n", firstFrameMs);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
