#include <algorithm>

#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/sdl/SdlRenderer.h"

namespace engine {
namespace {

SDL_Color ToSdlColor(const Color& c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

// The user interface, drawn over the world by the overlay camera.
void SdlRenderer::DrawUi(World& world) {
  for (Text* text : world.FindComponents<Text>()) DrawText(*text);
}

void SdlRenderer::DrawText(const Text& text) {
  if (!text.enabled() || text.text.empty()) return;
  int w = 0;
  int h = 0;
  SDL_Texture* texture = TextTexture(text.text, text.fontSize, text.bold, ToSdlColor(text.color), w, h);
  if (!texture) return;
  glm::vec3 p = text.transform().position();
  float x = p.x - (text.align == Text::Align::Center ? w * 0.5f : text.align == Text::Align::Right ? float(w) : 0.0f);
  SDL_FRect rect{x, static_cast<float>(Screen::height) - p.y - h * 0.5f, float(w), float(h)};
  SDL_RenderCopyF(sdl, texture, nullptr, &rect);
}

}  // namespace engine
