#pragma once
// Draws a World into an SDL renderer at the 720x1280 logical size: every
// camera in depth order, each clearing as its clear mode says and drawing
// the world's sprites, textured quads and particles on its layers (the
// order is described in Drawable.h), then the user interface on top.
// Pictures are rasterised once per drawn size and cached (those of the first
// frame that shows anything side by side on worker threads); texts are
// cached by their content and style. Particles that share a texture and
// follow each other in the draw order go out as one geometry batch.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/Renderer.h"
#include "engine/sdl/PictureCache.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Camera;
class Drawable;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class Text;

struct SystemFonts;

// Pictures made ahead of the renderer (asset path, drawn size, pixels).
using MadePictures = std::vector<std::tuple<std::string, int, int, SDL_Surface*>>;

// White text lines rendered ahead of the renderer (the line, its size in
// pixels, bold, its pixels), with the fonts opened for them (size, bold).
struct MadeTexts {
  std::vector<std::tuple<std::string, int, bool, SDL_Surface*>> lines;
  std::vector<std::tuple<int, bool, TTF_Font*>> fonts;
};

class SdlRenderer final : public Renderer {
 public:
  explicit SdlRenderer(SDL_Renderer* target);
  // With the fonts already found (the window looks them up on a worker
  // thread while SDL starts).
  SdlRenderer(SDL_Renderer* target, const SystemFonts& fonts);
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

  // How many output pixels a logical pixel covers, where that is more than
  // one (a phone's sharp screen): pictures and texts are then made at that
  // many pixels, so they stay sharp once scaled onto the output. Sizes,
  // layout and the cache's keys stay in logical pixels. A change empties the
  // caches. 1 (the default) makes everything at its logical size.
  void SetPixelScale(float scale);
  float PixelScale() const { return pixelScale; }

  // Rasterised pictures are kept on disk between runs (null: never), and
  // the first frame's list with them.
  void UsePictureCache(std::shared_ptr<const PictureCache> cache);
  // Pictures being made meanwhile for the first frame; the first frame
  // takes those it needs and makes only the rest.
  void TakeMadePictures(std::future<MadePictures> made);
  // The same for the first frame's texts. Until they are taken (at the
  // first text drawn) this renderer calls no SDL_ttf function, so they can
  // be rendered on another thread meanwhile.
  void TakeMadeTexts(std::future<MadeTexts> made);

  // The first frame as the last start showed it, being loaded meanwhile
  // (with UsePictureCache). When the first frame that shows anything would
  // draw exactly what drew those pixels (the same calls with the same
  // textures' pixels, on the same kind of renderer at the same output size),
  // they are shown instead: put straight onto the window where the window
  // system lets them (then TakeFrameOnWindow says so), otherwise one copy,
  // where drawing the menu costs its first present tens of milliseconds.
  // Drawing starts with the next frame.
  // A first frame that draws anything else is drawn, and kept for the next.
  void TakeShownFrame(std::future<PictureCache::ShownFrame> shown);
  // Whether the first frame was the kept one.
  bool ShowedKeptFrame() const { return showedKeptFrame; }
  // Whether the frame just made is on the window already (the kept one, put
  // there as it is), so that presenting it is left out; true once.
  bool TakeFrameOnWindow() { return std::exchange(frameOnWindow, false); }

  // The drawing calls, every one: while the first frame's digest is made
  // they only add to it.
  void Clear();
  void FillRect(const SDL_Rect& rect);
  void Copy(SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect* to);
  void CopyF(SDL_Texture* texture, const SDL_FRect& to);
  void Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices, int indexCount);

  // A texture's size in pixels (a stand-in's is its picture's); false for
  // none.
  bool TextureSize(SDL_Texture* texture, int& w, int& h) const;

  // Whether a frame that shows anything (the first screen) has been drawn:
  // until then the window neither paces its frames nor starts what can wait.
  bool ShownAnything() const { return firstFrameRasterised; }

 private:
  void DrawFrame(World& world);
  bool ShowKeptFrame(World& world);
  void KeepShownFrame(std::uint64_t frameDigest);
  void NoteTexture(SDL_Texture* texture, SDL_Surface* pixels);
  SDL_Texture* TextureFrom(SDL_Surface* surface);
  SDL_Texture* ForDrawing(SDL_Texture* texture);
  void MakeStandInsReal();
  void Digest(const void* data, std::size_t size);
  void DigestState(SDL_Texture* texture);
  void FillLetterbox(const World& world);
  void DrawWorld(World& world);
  void DrawUi(World& world);
  void DrawText(const Text& text);
  void DrawSprite(const SpriteRenderer& sprite, const Camera& camera, const glm::mat4& view);
  void DrawMesh(const MeshRenderer& mesh, const Camera& camera, const glm::mat4& view);
  void AddParticles(const ParticleSystem& system, const Camera& camera, const glm::mat4& view);
  void FlushParticles();
  SDL_Texture* WorldTexture(const std::string& path, int w, int h);
  SDL_Texture* KeepPicture(const std::string& path, int w, int h, SDL_Surface* surface);
  bool RasteriseFirstFrame(World& world);
  bool GatherAndRasterise(World& world);

  // The first frame's look-ahead (RasteriseFirstFrame): while gathering,
  // a picture not yet made is noted in `wanted` and drawn as missing.
  int Scaled(int logicalPixels) const;
  SDL_Surface* Rasterise(const std::filesystem::path& file, int w, int h) const;
  SDL_Surface* TakeMade(const std::tuple<std::string, int, int>& key);
  void KeepPicturesMadeAhead();
  void TakeTextsAhead();
  void NoteFirstFrameText(const std::string& text, int size, bool bold);
  void NoteFirstFrame(const std::tuple<std::string, int, int>& picture);

  std::shared_ptr<const PictureCache> pictureCache;
  std::future<MadePictures> picturesAhead;
  MadePictures picturesMade;
  std::vector<std::tuple<std::string, int, int>> firstFrameWanted;
  std::future<MadeTexts> textsAhead;
  MadeTexts textsMade;
  PictureCache::Lines textsAheadWanted;
  PictureCache::Lines firstFrameTexts;
  void DropCaches();

  // The kept first frame: being loaded, then (once shown) its texture until
  // the next frame; while the first frame is undecided, each texture's
  // digest (of its pixels), and the digest being made (null: drawing).
  std::future<PictureCache::ShownFrame> shownAhead;
  SDL_Texture* shownTexture = nullptr;
  bool showedKeptFrame = false;
  bool frameOnWindow = false;
  bool notingTextures = false;
  // While the first screen may be the kept one: textures of one pixel
  // standing in for pictures and texts, with the surfaces they stand for.
  bool standingIn = false;
  std::map<const SDL_Texture*, SDL_Surface*> standIns;
  std::map<const SDL_Texture*, std::uint64_t> textureDigests;
  std::uint64_t* digesting = nullptr;
  bool digestable = true;
  std::future<void> keeping;

  float pixelScale = 1.0f;
  bool firstFrameRasterised = false;
  bool gathering = false;
  std::vector<std::tuple<std::string, int, int>> wanted;

  // The particle batch being gathered: one texture, many quads.
  SDL_Texture* batchTexture = nullptr;
  std::vector<SDL_Vertex> batchVertices;
  std::vector<int> batchIndices;

  SDL_Renderer* sdl;
  // Looked up by the caller's own strings (the comparisons are transparent),
  // so a frame's lookups copy no text.
  std::map<std::tuple<std::string, int, int>, SDL_Texture*, std::less<>> pictures;
  std::map<std::tuple<std::string, int, bool, Uint32>, std::tuple<SDL_Texture*, int, int>, std::less<>> texts;
  // The frame's cameras, drawables and tiled-quad geometry, kept between
  // frames so that a steady frame allocates nothing.
  struct WorldDrawable {
    const Drawable* drawable;
    int layer;
    std::size_t made;  // its place in the making order
  };
  std::vector<Camera*> cameras;
  std::vector<WorldDrawable> drawables;
  std::vector<SDL_Vertex> meshVertices;
  std::vector<int> meshIndices;
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  std::string fontPath;
  std::string boldFontPath;
};

// The paths of the game's two font faces, each empty when not found: on the
// desktop the system's DejaVu Sans (through fontconfig, both faces in one
// pass), in a browser the ones bundled with the page. FindSystemFont picks one.
struct SystemFonts {
  std::string regular;
  std::string bold;
};
SystemFonts FindSystemFonts();
std::string FindSystemFont(bool bold);

}  // namespace engine
