#include "engine/sdl/SdlWindow.h"

#include <algorithm>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/sdl/SdlDevice.h"
#include "engine/sdl/SdlRenderer.h"

namespace engine {
namespace {

// Window pixels to logical pixels (origin bottom-left, y up), undoing the
// letterbox. Touches come as fractions of the window and need this.
glm::vec2 ToLogical(SDL_Renderer* renderer, float windowX, float windowY) {
  float lx = 0;
  float ly = 0;
  SDL_RenderWindowToLogical(renderer, static_cast<int>(windowX), static_cast<int>(windowY), &lx, &ly);
  return {lx, static_cast<float>(Screen::height) - ly};
}

// Mouse positions: once a logical size is set, SDL's renderer has already
// turned them into logical pixels (y down), so only the axis flips.
glm::vec2 MouseToLogical(int x, int y) {
  return {static_cast<float>(x), static_cast<float>(Screen::height) - static_cast<float>(y)};
}

// Between the window and full screen at the desktop's own resolution (no
// mode switch, so it is quick and leaves other windows alone). The renderer
// keeps its logical size, so the picture stays letterboxed either way.
void ToggleFullscreen(SDL_Window* window) {
  bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("cannot switch full screen: ") + SDL_GetError());
}

}  // namespace

int RunWindow(World& world, const WindowOptions& options, const std::function<void(bool)>& onPauseOrQuit) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("cannot start the window: ") + SDL_GetError());
    return 1;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  SDL_Window* window = SDL_CreateWindow("Sky Dart", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                        options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::Error(std::string("cannot open the window: ") + SDL_GetError());
    SDL_Quit();
    return 1;
  }
  Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, flags);
  if (!sdl) sdl = SDL_CreateRenderer(window, -1, 0);
  if (!sdl) {
    Log::Error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  {
    // The desktop's device services, for as long as SDL runs.
    auto ownDevice = std::make_unique<SdlDevice>(world);
    SdlDevice* device = ownDevice.get();
    Device::Install(std::move(ownDevice));
    SdlRenderer renderer(sdl);
    world.SetRenderer(&renderer);
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    bool running = true;
    bool pointerDown = false;
    glm::vec2 pointer{0.0f};
    SDL_FingerID finger = 0;
    bool fingerActive = false;
    int frames = 0;
    while (running) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        switch (event.type) {
          case SDL_QUIT: running = false; break;
          case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
              pointerDown = true;
              pointer = MouseToLogical(event.button.x, event.button.y);
            }
            break;
          case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
              pointerDown = false;
              pointer = MouseToLogical(event.button.x, event.button.y);
            }
            break;
          case SDL_MOUSEMOTION: pointer = MouseToLogical(event.motion.x, event.motion.y); break;
          case SDL_KEYDOWN: {
            // A held key repeats; one press is one step back or one switch.
            if (event.key.repeat) break;
            SDL_Keycode key = event.key.keysym.sym;
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK)
              world.input().RequestBack();
            else if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
              ToggleFullscreen(window);
            break;
          }
          case SDL_FINGERDOWN:
          case SDL_FINGERMOTION:
          case SDL_FINGERUP: {
            // Only the first finger steers; others are ignored until it lifts.
            if (event.type == SDL_FINGERDOWN && !fingerActive) {
              fingerActive = true;
              finger = event.tfinger.fingerId;
            }
            if (!fingerActive || event.tfinger.fingerId != finger) break;
            int ww = 0;
            int wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            pointer = ToLogical(sdl, event.tfinger.x * float(ww), event.tfinger.y * float(wh));
            pointerDown = event.type != SDL_FINGERUP;
            if (event.type == SDL_FINGERUP) fingerActive = false;
            break;
          }
          case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED)
              onPauseOrQuit(false);
            break;
          case SDL_APP_WILLENTERBACKGROUND: onPauseOrQuit(false); break;
          case SDL_CONTROLLERDEVICEADDED:
          case SDL_CONTROLLERDEVICEREMOVED: device->HandleEvent(event); break;
          default: break;
        }
        world.input().SetPointer(pointerDown, pointer);
      }
      Uint64 now = SDL_GetPerformanceCounter();
      // A stall (a dragged window) is not replayed as one huge step.
      float dt = std::min(0.1f, static_cast<float>((now - last) / frequency));
      last = now;
      world.Frame(dt);
      SDL_RenderPresent(sdl);
      if (options.afterPresent && !options.afterPresent()) running = false;
      if (options.maxFrames > 0 && ++frames >= options.maxFrames) running = false;
    }
    world.SetRenderer(nullptr);
    Device::Install(std::make_unique<QuietDevice>());
  }
  onPauseOrQuit(true);
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}

}  // namespace engine
