#pragma once
// Draws a World into an SDL renderer at the 720x1280 logical size: cameras
// in depth order (world sprites through the main camera), then the user
// interface on top. Textures are rasterised once per drawn size and cached;
// texts are cached by their content and style.

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <SDL.h>

#include "engine/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Text;

class SdlRenderer final : public Renderer {
 public:
  explicit SdlRenderer(SDL_Renderer* target);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void Render(World& world) override;

  // A picture from the store rasterised at (w, h) pixels; null if missing.
  SDL_Texture* PictureTexture(const std::string& path, int w, int h);
  // A rendered text line; null when no font could be found.
  SDL_Texture* TextTexture(const std::string& text, int size, bool bold, SDL_Color color, int& w, int& h);
  TTF_Font* Font(int size, bool bold);
  SDL_Renderer* target() const { return sdl; }

 private:
  void DrawWorld(World& world);
  void DrawUi(World& world);
  void DrawText(const Text& text);

  SDL_Renderer* sdl;
  std::map<std::tuple<std::string, int, int>, SDL_Texture*> pictures;
  std::map<std::tuple<std::string, int, bool, Uint32>, std::tuple<SDL_Texture*, int, int>> texts;
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  std::string fontPath;
  std::string boldFontPath;
};

// The path of a font file from the system's fonts (fontconfig), or empty.
std::string FindSystemFont(bool bold);

}  // namespace engine
