#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/World.h"

namespace engine {
namespace {

SDL_Color ToSdl(const Color& c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

std::string FindSystemFont(bool bold) {
  if (!FcInit()) return {};
  std::string found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

SdlRenderer::SdlRenderer(SDL_Renderer* target) : sdl(target) {
  if (!TTF_WasInit()) TTF_Init();
  fontPath = FindSystemFont(false);
  boldFontPath = FindSystemFont(true);
  if (fontPath.empty()) Log::Warning("no system font found; texts will not be drawn");
  SDL_RenderSetLogicalSize(sdl, Screen::width, Screen::height);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
  for (auto& [key, texture] : pictures)
    if (texture) SDL_DestroyTexture(texture);
  for (auto& [key, entry] : texts)
    if (std::get<0>(entry)) SDL_DestroyTexture(std::get<0>(entry));
  for (auto& [key, font] : fonts)
    if (font) TTF_CloseFont(font);
}

SDL_Texture* SdlRenderer::PictureTexture(const std::string& path, int w, int h) {
  auto key = std::make_tuple(path, w, h);
  if (auto it = pictures.find(key); it != pictures.end()) return it->second;
  SDL_Texture* texture = nullptr;
  if (auto file = Resources::Find(path)) {
    if (SDL_RWops* rw = SDL_RWFromFile(file->c_str(), "rb")) {
      SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
      SDL_RWclose(rw);
      if (surface) {
        texture = SDL_CreateTextureFromSurface(sdl, surface);
        SDL_FreeSurface(surface);
      }
    }
  }
  if (!texture) Log::Warning("cannot draw picture " + path);
  pictures[key] = texture;
  return texture;
}

TTF_Font* SdlRenderer::Font(int size, bool bold) {
  auto key = std::make_pair(size, bold);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  const std::string& path = bold && !boldFontPath.empty() ? boldFontPath : fontPath;
  TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
  fonts[key] = font;
  return font;
}

SDL_Texture* SdlRenderer::TextTexture(const std::string& text, int size, bool bold, SDL_Color color, int& w, int& h) {
  Uint32 packed = (Uint32(color.r) << 24) | (Uint32(color.g) << 16) | (Uint32(color.b) << 8) | color.a;
  auto key = std::make_tuple(text, size, bold, packed);
  if (auto it = texts.find(key); it != texts.end()) {
    w = std::get<1>(it->second);
    h = std::get<2>(it->second);
    return std::get<0>(it->second);
  }
  SDL_Texture* texture = nullptr;
  w = h = 0;
  if (TTF_Font* font = Font(size, bold); font && !text.empty()) {
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color, 0)) {
      texture = SDL_CreateTextureFromSurface(sdl, surface);
      w = surface->w;
      h = surface->h;
      SDL_FreeSurface(surface);
    }
  }
  // Texts that change every frame (a count-up) would grow the cache without
  // end; drop it when it gets large.
  if (texts.size() > 512) {
    for (auto& [k, entry] : texts)
      if (std::get<0>(entry)) SDL_DestroyTexture(std::get<0>(entry));
    texts.clear();
  }
  texts[key] = {texture, w, h};
  return texture;
}

void SdlRenderer::Render(World& world) {
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  DrawWorld(world);
  DrawUi(world);
}

void SdlRenderer::DrawWorld(World& world) {
  Camera* camera = Camera::main();
  if (!camera) return;
  SDL_Color bg = ToSdl(camera->backgroundColor);
  SDL_SetRenderDrawColor(sdl, bg.r, bg.g, bg.b, 255);
  SDL_Rect full{0, 0, Screen::width, Screen::height};
  SDL_RenderFillRect(sdl, &full);

  std::vector<SpriteRenderer*> sprites = world.FindComponents<SpriteRenderer>();
  std::stable_sort(sprites.begin(), sprites.end(),
                   [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
  float ppu = 1.0f / camera->UnitsPerPixel();
  for (SpriteRenderer* sprite : sprites) {
    if (!sprite->enabled()) continue;
    const Transform& t = sprite->transform();
    glm::vec3 scale = t.lossyScale();
    int w = std::max(1, static_cast<int>(std::lround(std::abs(sprite->size.x * scale.x) * ppu)));
    int h = std::max(1, static_cast<int>(std::lround(std::abs(sprite->size.y * scale.y) * ppu)));
    SDL_Texture* texture = sprite->sprite.empty() ? nullptr : PictureTexture(sprite->sprite.path, w, h);
    // Corners in the object's local space, projected with the full transform.
    glm::vec2 half = sprite->size * 0.5f;
    const glm::vec3 local[4] = {{-half.x, half.y, 0}, {half.x, half.y, 0}, {half.x, -half.y, 0}, {-half.x, -half.y, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Color tint = ToSdl(sprite->color);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      glm::vec3 screen = camera->WorldToScreenPoint(t.TransformPoint(local[i]));
      v[i].position = {screen.x, static_cast<float>(Screen::height) - screen.y};
      v[i].color = tint;
      v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, texture, v, 4, indices, 6);
  }
}

}  // namespace engine
