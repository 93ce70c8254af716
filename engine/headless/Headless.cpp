/*
 * Drives a World without a window: a script sets the pointer, steps frames of fixed length and
 * saves pictures. Pointer positions are kept with y down and flipped each time they go to the
 * input. The drawing surface is made at the first screenshot and reused.
 */
#include "engine/headless/Headless.h"

#include "engine/FramePacer.h"

#include <cmath>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/sdl/SdlRenderer.h"

namespace engine {

struct Headless::Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
  // The order matters: the SdlRenderer was built on the SDL renderer, which draws into the
  // surface, so each goes before what it uses.
  ~Offscreen() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
};

Headless::Headless(World& w, float frameTime) : world(w), step(frameTime) {}

// Defaulted here because unique_ptr needs the complete Offscreen to delete it.
Headless::~Headless() = default;

void Headless::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    world.input().SetPointer(pressed, {position.x, static_cast<float>(Screen::height) - position.y});
    for (float frameTime : FramePacer::Times(step)) world.Frame(frameTime);
  }
}

void Headless::Advance(double seconds) {
  // The small margin stops rounding from adding a frame: 6.0000003 steps gives 6, while 6.6 gives
  // 7.
  int count = static_cast<int>(std::ceil(seconds / step - 1e-6));
  Frames(count);
}

void Headless::PointerDown(glm::vec2 p) {
  position = p;
  pressed = true;
  world.input().SetPointer(true, {p.x, static_cast<float>(Screen::height) - p.y});
}

void Headless::PointerMove(glm::vec2 p) {
  position = p;
  world.input().SetPointer(pressed, {p.x, static_cast<float>(Screen::height) - p.y});
}

void Headless::PointerUp() {
  pressed = false;
  world.input().SetPointer(false, {position.x, static_cast<float>(Screen::height) - position.y});
}

std::string Headless::Screenshot(const std::string& path) {
  if (!offscreen) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    auto off = std::make_unique<Offscreen>();
    off->surface = SDL_CreateRGBSurfaceWithFormat(0, Screen::width, Screen::height, 32, SDL_PIXELFORMAT_RGBA32);
    // Returning early leaves offscreen null, so the next call tries again.
    if (!off->surface) return std::string("cannot make a picture: ") + SDL_GetError();
    off->sdl = SDL_CreateSoftwareRenderer(off->surface);
    if (!off->sdl) return std::string("cannot draw: ") + SDL_GetError();
    off->renderer = std::make_unique<SdlRenderer>(off->sdl);
    offscreen = std::move(off);
  }
  offscreen->renderer->Render(world);
  // SDL may queue drawing, so this flushes it into the surface before saving.
  SDL_RenderPresent(offscreen->sdl);
  if (IMG_SavePNG(offscreen->surface, path.c_str()) != 0) return std::string("cannot write ") + path + ": " + IMG_GetError();
  return {};
}

}  // namespace engine
