#include "engine/web/WebPage.h"

#include "engine/FramePacer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/Identity.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/sdl/SdlKeys.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/web/WebDevice.h"

namespace engine {
namespace {

// After a touch, a browser may still send the mouse events it makes up for
// pages that know no touch; any that get through come within this time.
constexpr Uint32 touchShadowMilliseconds = 800;

// At rest, a frame every quarter second, once no input came for a second
// (as in the desktop's window).
constexpr Uint64 restAfterMs = 1000;
constexpr Uint64 restingFrameMs = 250;
// At most this many frames run in one animation frame before the first
// screen is there (the loader takes one).
constexpr int framesBeforeFirstScreen = 4;

struct Page {
  World* world = nullptr;
  PageOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
  WebDevice* device = nullptr;
  Uint64 last = 0;
  bool firstScreenSeen = false;
  bool pointerDown = false;
  glm::vec2 pointer{0.0f};
  bool fingerActive = false;
  SDL_FingerID finger = 0;
  Uint32 lastTouch = 0;
  bool touchSeen = false;
  PagePresses presses;
  Uint64 lastInputMs = 0;
  Uint64 lastDrawMs = 0;
  long framesDrawn = 0;
  bool drawnWhileHidden = false;
  bool canvasResized = true;  // the page's size or pixel ratio changed
};

// The page lives as long as the browser runs it: the frame loop is called
// back from the browser long after RunPage's own frame is gone.
Page& ThePage() {
  static Page page;
  return page;
}

glm::vec2 MouseToLogical(int x, int y) {
  return {static_cast<float>(x), static_cast<float>(Screen::height) - static_cast<float>(y)};
}

// A mouse event that stands for a touch: SDL's own (marked as coming from
// the touch "mouse"), or the browser's, close behind a touch.
bool FromTouch(const Page& page, Uint32 which, Uint32 timestamp) {
  if (which == SDL_TOUCH_MOUSEID) return true;
  return page.touchSeen && timestamp - page.lastTouch < touchShadowMilliseconds;
}

void HandleEvent(Page& page, const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || FromTouch(page, event.button.which, event.button.timestamp)) break;
      if (event.type == SDL_MOUSEBUTTONDOWN && !page.pointerDown) ++page.presses.mouse;
      page.pointerDown = event.type == SDL_MOUSEBUTTONDOWN;
      page.pointer = MouseToLogical(event.button.x, event.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (FromTouch(page, event.motion.which, event.motion.timestamp) || page.fingerActive) break;
      page.pointer = MouseToLogical(event.motion.x, event.motion.y);
      break;
    case SDL_TEXTINPUT:
      if (page.world->input().TextWanted()) page.world->input().TypeText(event.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_BACKSPACE && page.world->input().TextWanted())
        page.world->input().EraseText();
      // A held key repeats; the game sees one press, and the key held.
      if (event.key.repeat) break;
      if (auto key = KeyOf(event.key.keysym.sym))
        page.world->input().SetKey(*key, event.type == SDL_KEYDOWN, (event.key.keysym.mod & KMOD_SHIFT) != 0);
      break;
    case SDL_WINDOWEVENT:
      // The tab hidden or another window in front: as on the desktop, keys
      // and the finger held as it went are let go, and the game pauses.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_HIDDEN ||
          event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        page.pointerDown = false;
        page.fingerActive = false;
        page.world->input().ReleaseAll();
        page.world->input().ReportFocusLost();
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      page.touchSeen = true;
      page.lastTouch = event.tfinger.timestamp;
      // Only the first finger steers; others are ignored until it lifts.
      if (event.type == SDL_FINGERDOWN && !page.fingerActive) {
        page.fingerActive = true;
        page.finger = event.tfinger.fingerId;
      }
      if (!page.fingerActive || event.tfinger.fingerId != page.finger) break;
      // Fractions of the canvas; the canvas holds exactly the logical screen.
      float x = std::clamp(event.tfinger.x, 0.0f, 1.0f) * static_cast<float>(Screen::width);
      float y = std::clamp(event.tfinger.y, 0.0f, 1.0f) * static_cast<float>(Screen::height);
      page.pointer = {x, static_cast<float>(Screen::height) - y};
      if (event.type == SDL_FINGERDOWN && !page.pointerDown) ++page.presses.touch;
      page.pointerDown = event.type != SDL_FINGERUP;
      if (event.type == SDL_FINGERUP) page.fingerActive = false;
      break;
    }
    default: break;
  }
}

// The canvas's pixels follow its size on the page: that size times the
// pixel ratio (capped), never less than the logical screen, in the logical
// screen's shape.
SDL_Point FittedCanvasSize() {
  double cssW = 0.0;
  double cssH = 0.0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssH <= 0.0)
    return {Screen::width, Screen::height};
  double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, maxPixelRatio);
  int h = std::max(Screen::height, static_cast<int>(std::lround(cssH * ratio)));
  return {static_cast<int>(std::lround(static_cast<double>(h) * Screen::width / Screen::height)), h};
}

// After the page's size or pixel ratio changed: the canvas made to fit
// again (resizing a canvas is costly: only when the size differs), and
// pictures and texts made for that many pixels.
void FitCanvas(Page& page) {
  page.canvasResized = false;
  SDL_Point size = FittedCanvasSize();
  int nowW = 0;
  int nowH = 0;
  SDL_GetWindowSize(page.window, &nowW, &nowH);
  if (size.x != nowW || size.y != nowH) {
    SDL_SetWindowSize(page.window, size.x, size.y);
    SDL_RenderSetViewport(page.sdl, nullptr);
    SDL_RenderSetLogicalSize(page.sdl, Screen::width, Screen::height);
  }
  page.renderer->SetPixelScale(static_cast<float>(size.y) / static_cast<float>(Screen::height));
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  ThePage().canvasResized = true;
  return EM_FALSE;
}

bool TabHidden() {
  EmscriptenVisibilityChangeEvent status;
  return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
}

void Frame(void*) {
  Page& page = ThePage();
  // A hidden tab draws nothing: one frame after it goes (so that the game
  // hears of it and pauses), then none until it is shown again; what
  // happens meanwhile waits in SDL's queue.
  const bool hidden = TabHidden();
  if (!hidden) page.drawnWhileHidden = false;
  else if (page.drawnWhileHidden) return;
  SDL_Event event;
  bool input = false;
  while (SDL_PollEvent(&event)) {
    input = true;
    HandleEvent(page, event);
    page.world->input().SetPointer(page.pointerDown, page.pointer);
  }
  const Uint64 nowMs = SDL_GetTicks64();
  if (input || hidden) page.lastInputMs = nowMs;
  // Nothing moves and nobody is at the controls: a few frames a second,
  // and the next input is drawn at the next animation frame.
  const bool resting = page.options.atRest && nowMs - page.lastInputMs > restAfterMs && page.options.atRest();
  if (resting && nowMs - page.lastDrawMs < restingFrameMs) return;
  page.lastDrawMs = nowMs;
  if (hidden) page.drawnWhileHidden = true;
  if (page.canvasResized) FitCanvas(page);
  Uint64 now = SDL_GetPerformanceCounter();
  // A hidden tab gets no frames; coming back is not replayed as one huge step.
  float dt = std::min(0.1f, static_cast<float>(static_cast<double>(now - page.last) /
                                                static_cast<double>(SDL_GetPerformanceFrequency())));
  page.last = now;
  bool ready = !page.options.firstScreenReady || page.firstScreenSeen || page.options.firstScreenReady();
  for (float frameTime : FramePacer::Times(dt)) page.world->Frame(frameTime);
  // Waiting a whole animation frame to draw nothing costs a slowed phone's
  // first screen more than the frame itself.
  for (int more = 0; !ready && more < framesBeforeFirstScreen; ++more) {
    ready = page.options.firstScreenReady();
    now = SDL_GetPerformanceCounter();
    dt = std::min(0.1f, static_cast<float>(static_cast<double>(now - page.last) /
                                           static_cast<double>(SDL_GetPerformanceFrequency())));
    page.last = now;
    for (float frameTime : FramePacer::Times(dt)) page.world->Frame(frameTime);
  }
  page.firstScreenSeen = page.firstScreenSeen || ready;
  SDL_RenderPresent(page.sdl);
  ++page.framesDrawn;
  if (page.options.afterPresent) page.options.afterPresent();
}

}  // namespace

bool RunPage(World& world, PageOptions options) {
  Page& page = ThePage();
  page.world = &world;
  page.options = std::move(options);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("cannot start the canvas: ") + SDL_GetError());
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  // The canvas is made at the size it is shown at (FitCanvas), the logical
  // screen letterboxed into it; the page's stylesheet places it.
  const SDL_Point size = FittedCanvasSize();
  page.window = SDL_CreateWindow(AppIdentity::Get().title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x,
                                 size.y, 0);
  if (page.window) page.sdl = SDL_CreateRenderer(page.window, -1, SDL_RENDERER_ACCELERATED);
  if (page.window && !page.sdl) page.sdl = SDL_CreateRenderer(page.window, -1, 0);
  if (!page.sdl) {
    Log::Error(std::string("cannot draw on the canvas: ") + SDL_GetError());
    return false;
  }
  auto device = std::make_unique<WebDevice>(world);
  page.device = device.get();
  Device::Install(std::move(device));
  page.renderer = std::make_unique<SdlRenderer>(page.sdl);
  world.SetRenderer(page.renderer.get());
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
  FitCanvas(page);
  page.last = SDL_GetPerformanceCounter();
  page.lastInputMs = page.lastDrawMs = SDL_GetTicks64();
  // At the browser's own frame rate; this does not return.
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
  return true;
}

WebDevice* PageDevice() { return ThePage().device; }

PagePresses PagePressCounts() { return ThePage().presses; }

bool PageTouched() { return ThePage().touchSeen; }

long PageFramesDrawn() { return ThePage().framesDrawn; }

}  // namespace engine
