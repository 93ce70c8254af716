#include "engine/PolygonShape2D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Log.h"
#include "engine/Outline.h"
#include "engine/Resources.h"
#include "engine/SpriteRenderer.h"

namespace engine {
namespace {

// Pictures are drawn at 100 pixels to the world unit; the hit shape is
// traced at the same resolution as the picture the player sees.
constexpr float pixelsPerUnit = 100.0f;

using PixelPieces = std::vector<outline::Polygon>;

// The alpha of a picture from the store rasterised at w x h, or nothing.
std::optional<outline::AlphaMask> RasteriseAlpha(const std::string& path, int w, int h) {
  auto file = Resources::Find(path);
  if (!file) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromFile(file->c_str(), "rb");
  if (!rw) return std::nullopt;
  SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!loaded) return std::nullopt;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return std::nullopt;
  outline::AlphaMask mask;
  mask.width = rgba->w;
  mask.height = rgba->h;
  mask.alpha.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      mask.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) + static_cast<std::size_t>(x)] =
          row[x * 4 + 3];
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return mask;
}

// Traced shapes by picture and raster size. They never change, so they are
// shared for the life of the process.
std::shared_ptr<const PixelPieces> TracedShape(const std::string& path, int w, int h) {
  static std::map<std::tuple<std::string, int, int>, std::shared_ptr<const PixelPieces>> cache;
  auto key = std::make_tuple(path, w, h);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const PixelPieces> traced;
  if (auto mask = RasteriseAlpha(path, w, h))
    traced = std::make_shared<const PixelPieces>(outline::ShapeFromMask(*mask));
  else
    Log::Warning("cannot trace a collider from ", path);
  cache[key] = traced;
  return traced;
}

}  // namespace

void PolygonShape2D::SetPath(const std::vector<glm::vec2>& path) {
  hasOwnPath = true;
  outline::Polygon outlineCcw(path.begin(), path.end());
  if (outline::SignedArea(outlineCcw) < 0.0f) std::reverse(outlineCcw.begin(), outlineCcw.end());
  shape = outline::ConvexPieces({outlineCcw});
  Refresh();
}

void PolygonShape2D::TraceSprite() {
  hasOwnPath = false;
  shape.clear();
  Refresh();
  const auto* renderer = gameObject().GetComponent<SpriteRenderer>();
  if (!renderer || renderer->sprite.empty()) return;
  glm::vec2 size = renderer->size;
  int w = std::max(1, static_cast<int>(std::lround(std::abs(size.x) * pixelsPerUnit)));
  int h = std::max(1, static_cast<int>(std::lround(std::abs(size.y) * pixelsPerUnit)));
  auto traced = TracedShape(renderer->sprite.path, w, h);
  if (!traced) return;
  // Mask pixels (origin bottom-left) to the sprite's local space (centred).
  glm::vec2 scale(size.x / static_cast<float>(w), size.y / static_cast<float>(h));
  for (const auto& piece : *traced) {
    std::vector<glm::vec2> local;
    local.reserve(piece.size());
    for (glm::vec2 p : piece) local.push_back(p * scale - size * 0.5f);
    shape.push_back(std::move(local));
  }
}

void PolygonShape2D::OnCreate() {
  if (!hasOwnPath) TraceSprite();
  Shape2D::OnCreate();
}

}  // namespace engine
