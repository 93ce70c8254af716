#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <filesystem>
#include <optional>
#include <vector>
#include <system_error>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/Camera.h"
#include "engine/Drawable.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectLayer.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/sdl/PictureCache.h"
#include "engine/sdl/WindowPixels.h"
#include "engine/Text.h"
#include "engine/World.h"

namespace engine {
namespace {

SDL_Color ToSdl(const Color& c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* target) : SdlRenderer(target, FindSystemFonts()) {}

SdlRenderer::SdlRenderer(SDL_Renderer* target, const SystemFonts& system) : sdl(target) {
  if (!TTF_WasInit()) TTF_Init();
  fontPath = system.regular;
  boldFontPath = system.bold;
  if (fontPath.empty()) Log::Warning("no system font found; texts will not be drawn");
  SDL_RenderSetLogicalSize(sdl, Screen::width, Screen::height);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
  if (keeping.valid()) keeping.wait();
  TakeTextsAhead();
  for (auto& line : textsMade.lines) SDL_FreeSurface(std::get<3>(line));
  if (shownAhead.valid()) SDL_FreeSurface(shownAhead.get().pixels);
  if (shownTexture) SDL_DestroyTexture(shownTexture);
  if (picturesAhead.valid()) picturesMade = picturesAhead.get();
  for (auto& picture : picturesMade) SDL_FreeSurface(std::get<3>(picture));
  DropCaches();
  for (auto& [key, font] : fonts)
    if (font) TTF_CloseFont(font);
}

void SdlRenderer::DropCaches() {
  textureDigests.clear();
  for (auto& [texture, surface] : standIns) SDL_FreeSurface(surface);
  standIns.clear();
  for (auto& [key, texture] : pictures)
    if (texture) SDL_DestroyTexture(texture);
  pictures.clear();
  for (auto& [key, entry] : texts)
    if (std::get<0>(entry)) SDL_DestroyTexture(std::get<0>(entry));
  texts.clear();
}

void SdlRenderer::SetPixelScale(float scale) {
  scale = std::clamp(scale, 1.0f, 4.0f);
  if (std::abs(scale - pixelScale) < 1e-3f) return;
  pixelScale = scale;
  DropCaches();
}

void SdlRenderer::UsePictureCache(std::shared_ptr<const PictureCache> cache) { pictureCache = std::move(cache); }

void SdlRenderer::TakeMadePictures(std::future<MadePictures> ahead) { picturesAhead = std::move(ahead); }

void SdlRenderer::TakeMadeTexts(std::future<MadeTexts> ahead) { textsAhead = std::move(ahead); }

// The texts made ahead, now this renderer's: their fonts join its own.
void SdlRenderer::TakeTextsAhead() {
  if (!textsAhead.valid()) return;
  textsMade = textsAhead.get();
  for (const auto& [line, size, bold, surface] : textsMade.lines) textsAheadWanted.emplace_back(line, size, bold);
  for (auto& [size, bold, font] : textsMade.fonts)
    if (!fonts.emplace(std::make_pair(size, bold), font).second) TTF_CloseFont(font);
  textsMade.fonts.clear();
}

void SdlRenderer::TakeShownFrame(std::future<PictureCache::ShownFrame> shown) {
  shownAhead = std::move(shown);
  notingTextures = standingIn = shownAhead.valid() && !firstFrameRasterised;
}

// A texture of the surface's pixels, which it takes. Until the first screen
// is settled (when it may be the kept one, which draws nothing), a texture
// of one pixel stands in, in the state SDL gives a texture made from that
// surface, its pixels noted beside it: uploading the pictures is left to the
// frame that first draws with them.
SDL_Texture* SdlRenderer::TextureFrom(SDL_Surface* surface) {
  if (!surface) return nullptr;
  if (standingIn)
    if (SDL_Texture* standIn = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
      Uint8 rgba[4] = {255, 255, 255, 255};
      SDL_GetSurfaceColorMod(surface, &rgba[0], &rgba[1], &rgba[2]);
      SDL_GetSurfaceAlphaMod(surface, &rgba[3]);
      SDL_SetTextureColorMod(standIn, rgba[0], rgba[1], rgba[2]);
      SDL_SetTextureAlphaMod(standIn, rgba[3]);
      SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
      if (!SDL_HasColorKey(surface)) SDL_GetSurfaceBlendMode(surface, &blend);
      SDL_SetTextureBlendMode(standIn, blend);
      NoteTexture(standIn, surface);
      standIns.emplace(standIn, surface);
      return standIn;
    }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, surface);
  NoteTexture(texture, surface);
  SDL_FreeSurface(surface);
  return texture;
}

// The texture to draw with: a stand-in is made real now (its state carried
// over), in the caches too. Walks that draw nothing keep the stand-in.
SDL_Texture* SdlRenderer::ForDrawing(SDL_Texture* texture) {
  if (!texture || digesting || gathering || standIns.empty()) return texture;
  const auto standIn = standIns.find(texture);
  if (standIn == standIns.end()) return texture;
  SDL_Texture* real = SDL_CreateTextureFromSurface(sdl, standIn->second);
  SDL_FreeSurface(standIn->second);
  standIns.erase(standIn);
  if (real) {
    Uint8 rgba[4] = {255, 255, 255, 255};
    SDL_GetTextureColorMod(texture, &rgba[0], &rgba[1], &rgba[2]);
    SDL_GetTextureAlphaMod(texture, &rgba[3]);
    SDL_SetTextureColorMod(real, rgba[0], rgba[1], rgba[2]);
    SDL_SetTextureAlphaMod(real, rgba[3]);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_SetTextureBlendMode(real, blend);
    SDL_ScaleMode filter = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &filter);
    SDL_SetTextureScaleMode(real, filter);
  }
  for (auto& [key, picture] : pictures)
    if (picture == texture) picture = real;
  for (auto& [key, entry] : texts)
    if (std::get<0>(entry) == texture) std::get<0>(entry) = real;
  SDL_DestroyTexture(texture);
  return real;
}

// Every stand-in made real, once the first screen is up.
void SdlRenderer::MakeStandInsReal() {
  standingIn = false;
  while (!standIns.empty()) ForDrawing(const_cast<SDL_Texture*>(standIns.begin()->first));
}

bool SdlRenderer::TextureSize(SDL_Texture* texture, int& w, int& h) const {
  if (const auto standIn = standIns.find(texture); standIn != standIns.end()) {
    w = standIn->second->w;
    h = standIn->second->h;
    return true;
  }
  return texture && SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) == 0;
}

// A picture's pixels at (w, h), or null: from the disk cache when there is
// one. Safe on any thread: it touches no renderer and no shared state.
SDL_Surface* SdlRenderer::Rasterise(const std::filesystem::path& file, int w, int h) const {
  return pictureCache ? pictureCache->Rasterise(file, w, h) : RasteriseSvg(file, w, h);
}

// A picture made ahead for the first frame, now the caller's; or null.
SDL_Surface* SdlRenderer::TakeMade(const std::tuple<std::string, int, int>& key) {
  if (picturesAhead.valid()) picturesMade = picturesAhead.get();
  for (auto& picture : picturesMade)
    if (std::get<3>(picture) && std::get<0>(picture) == std::get<0>(key) && std::get<1>(picture) == std::get<1>(key) &&
        std::get<2>(picture) == std::get<2>(key))
      return std::exchange(std::get<3>(picture), nullptr);
  return nullptr;
}

// A logical size in output pixels (0, a picture's natural size, stays 0).
int SdlRenderer::Scaled(int logicalPixels) const {
  if (logicalPixels <= 0 || pixelScale == 1.0f) return logicalPixels;
  return std::min(4096, static_cast<int>(std::lround(static_cast<float>(logicalPixels) * pixelScale)));
}

SDL_Texture* SdlRenderer::PictureTexture(const std::string& path, int w, int h) {
  if (auto it = pictures.find(std::forward_as_tuple(path, w, h)); it != pictures.end()) {
    if (gathering) NoteFirstFrame(std::make_tuple(path, Scaled(w), Scaled(h)));
    return ForDrawing(it->second);
  }
  if (gathering) {
    // The first frame's look-ahead: noted now, rasterised together.
    if (std::find(wanted.begin(), wanted.end(), std::forward_as_tuple(path, w, h)) == wanted.end())
      wanted.emplace_back(path, w, h);
    return nullptr;
  }
  auto file = Resources::Find(path);
  return ForDrawing(KeepPicture(path, w, h, file ? Rasterise(*file, Scaled(w), Scaled(h)) : nullptr));
}

SDL_Texture* SdlRenderer::KeepPicture(const std::string& path, int w, int h, SDL_Surface* surface) {
  SDL_Texture* texture = TextureFrom(surface);
  if (!texture) Log::Warning("cannot draw picture ", path);
  pictures.emplace(std::make_tuple(path, w, h), texture);
  return texture;
}

// The first frame that shows anything (the main menu) needs all its
// pictures at once, and rasterising them one after another is most of the
// game's own share of start-up. So until such a frame comes, each frame is
// first walked without drawing, to learn which pictures at which sizes it
// needs, and those are rasterised side by side on worker threads; textures
// are then made here, on the renderer's thread, as SDL requires. Returns
// whether that frame has come.
bool SdlRenderer::RasteriseFirstFrame(World& world) {
  KeepPicturesMadeAhead();
  // A picture drawn at a size taken from another (a sliced panel asks for
  // its picture's natural size first) shows up in a later walk, once the
  // first is made: the walks go on while they find something new.
  firstFrameWanted.clear();
  firstFrameTexts.clear();
  for (int walk = 0; walk < 3 && GatherAndRasterise(world); ++walk) {
  }
  if (firstFrameWanted.empty()) return false;
  // Its texts too, the same way; those made ahead and not drawn go.
  TakeTextsAhead();
  for (auto& line : textsMade.lines) SDL_FreeSurface(std::exchange(std::get<3>(line), nullptr));
  textsMade.lines.clear();
  if (pictureCache && textsAheadWanted != firstFrameTexts) pictureCache->StoreFirstFrameTexts(firstFrameTexts);
  firstFrameTexts.clear();
  // The next start makes these while SDL starts up. What was made ahead and
  // not wanted goes.
  if (picturesAhead.valid()) picturesMade = picturesAhead.get();
  bool same = picturesMade.size() == firstFrameWanted.size();
  for (auto& picture : picturesMade) SDL_FreeSurface(std::exchange(std::get<3>(picture), nullptr));
  if (pictureCache && !(same && std::all_of(picturesMade.begin(), picturesMade.end(), [this](const auto& picture) {
        return std::find(firstFrameWanted.begin(), firstFrameWanted.end(),
                         std::make_tuple(std::get<0>(picture), std::get<1>(picture), std::get<2>(picture))) !=
               firstFrameWanted.end();
      })))
    pictureCache->StoreFirstFrame(firstFrameWanted);
  picturesMade.clear();
  firstFrameWanted.clear();
  return true;
}

// What was made ahead becomes textures before the first walk: the last
// start's first frame drew it, so this one most likely does too, and a walk
// that finds every picture made needs no second walk to learn that nothing
// more is wanted. (Made at the output's pixels, it is taken only where
// those are the logical ones.)
void SdlRenderer::KeepPicturesMadeAhead() {
  if (!picturesAhead.valid() || pixelScale != 1.0f) return;
  picturesMade = picturesAhead.get();
  for (auto& [path, w, h, surface] : picturesMade)
    if (surface && !pictures.contains(std::forward_as_tuple(path, w, h)))
      KeepPicture(path, w, h, std::exchange(surface, nullptr));
}

void SdlRenderer::NoteFirstFrame(const std::tuple<std::string, int, int>& picture) {
  if (std::find(firstFrameWanted.begin(), firstFrameWanted.end(), picture) == firstFrameWanted.end())
    firstFrameWanted.push_back(picture);
}

bool SdlRenderer::GatherAndRasterise(World& world) {
  gathering = true;
  DrawWorld(world);
  DrawUi(world);
  gathering = false;
  const std::size_t count = wanted.size();
  if (count == 0) return false;
  // Those made ahead (while SDL started) are taken as they are.
  std::vector<std::optional<std::filesystem::path>> files;
  files.reserve(count);
  std::vector<SDL_Surface*> surfaces(count, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [path, w, h] = wanted[i];
    const auto key = std::make_tuple(path, Scaled(w), Scaled(h));
    NoteFirstFrame(key);
    surfaces[i] = TakeMade(key);
    files.push_back(surfaces[i] ? std::nullopt : Resources::Find(path));
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;)
      if (files[i]) surfaces[i] = Rasterise(*files[i], Scaled(std::get<1>(wanted[i])), Scaled(std::get<2>(wanted[i])));
  };
#ifdef __EMSCRIPTEN__
  work();  // the browser build has no threads
#else
  // Threads only for what is left to make: when everything was made ahead
  // (the usual start), starting and joining a pool for nothing costs the
  // first frame several milliseconds on a busy machine.
  const auto left = static_cast<std::size_t>(
      std::count_if(files.begin(), files.end(), [](const auto& file) { return file.has_value(); }));
  const std::size_t workers = std::min<std::size_t>({left, 8, std::max(1u, std::thread::hardware_concurrency())});
  std::vector<std::thread> pool;
  try {
    for (std::size_t i = 1; i < workers; ++i) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there are, and this one, do it all.
  }
  work();
  for (auto& thread : pool) thread.join();
#endif
  for (std::size_t i = 0; i < count; ++i)
    KeepPicture(std::get<0>(wanted[i]), std::get<1>(wanted[i]), std::get<2>(wanted[i]), surfaces[i]);
  wanted.clear();
  wanted.shrink_to_fit();
  return true;
}

TTF_Font* SdlRenderer::Font(int size, bool bold) {
  TakeTextsAhead();
  auto key = std::make_pair(size, bold);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  const std::string& path = bold && !boldFontPath.empty() ? boldFontPath : fontPath;
  TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
  fonts[key] = font;
  return font;
}

// A white line the first frame draws (the next start renders those ahead).
void SdlRenderer::NoteFirstFrameText(const std::string& text, int size, bool bold) {
  const auto line = std::make_tuple(text, pixelScale == 1.0f ? size : static_cast<int>(std::lround(size * pixelScale)), bold);
  if (!text.empty() && std::find(firstFrameTexts.begin(), firstFrameTexts.end(), line) == firstFrameTexts.end())
    firstFrameTexts.push_back(line);
}

SDL_Texture* SdlRenderer::TextTexture(const std::string& text, int size, bool bold, SDL_Color color, int& w, int& h) {
  Uint32 packed = (Uint32(color.r) << 24) | (Uint32(color.g) << 16) | (Uint32(color.b) << 8) | color.a;
  if (auto it = texts.find(std::forward_as_tuple(text, size, bold, packed)); it != texts.end()) {
    if (gathering && packed == 0xffffffffu) NoteFirstFrameText(text, size, bold);
    w = std::get<1>(it->second);
    h = std::get<2>(it->second);
    return ForDrawing(std::get<0>(it->second));
  }
  SDL_Texture* texture = nullptr;
  w = h = 0;
  const int pixels = pixelScale == 1.0f ? size : static_cast<int>(std::lround(size * pixelScale));
  const bool white = packed == 0xffffffffu;
  if (gathering && white) NoteFirstFrameText(text, size, bold);
  // Made ahead, it is taken as it is.
  TakeTextsAhead();
  SDL_Surface* made = nullptr;
  if (white)
    for (auto& [line, lineSize, lineBold, surface] : textsMade.lines)
      if (surface && lineSize == pixels && lineBold == bold && line == text) made = std::exchange(surface, nullptr);
  TTF_Font* font = Font(pixels, bold);
  if (!font || text.empty()) SDL_FreeSurface(std::exchange(made, nullptr));
  if (font && !text.empty()) {
    if (SDL_Surface* surface = made ? made : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color, 0)) {
      w = static_cast<int>(std::lround(static_cast<float>(surface->w) / pixelScale));
      h = static_cast<int>(std::lround(static_cast<float>(surface->h) / pixelScale));
      texture = TextureFrom(surface);
    }
  }
  // Texts that change every frame (a count-up) would grow the cache without
  // end; drop it when it gets large.
  if (texts.size() > 512) {
    for (auto& [k, entry] : texts)
      if (std::get<0>(entry)) {
        textureDigests.erase(std::get<0>(entry));
        if (auto standIn = standIns.find(std::get<0>(entry)); standIn != standIns.end()) {
          SDL_FreeSurface(standIn->second);
          standIns.erase(standIn);
        }
        SDL_DestroyTexture(std::get<0>(entry));
      }
    texts.clear();
  }
  texts.emplace(std::make_tuple(text, size, bold, packed), std::make_tuple(texture, w, h));
  return ForDrawing(texture);
}

void SdlRenderer::Render(World& world) {
  if (shownTexture) {
    SDL_DestroyTexture(shownTexture);
    shownTexture = nullptr;
  }
  if (firstFrameRasterised && !standIns.empty()) MakeStandInsReal();
  if (!firstFrameRasterised) firstFrameRasterised = RasteriseFirstFrame(world);
  if (firstFrameRasterised && shownAhead.valid() && ShowKeptFrame(world)) return;
  DrawFrame(world);
}

void SdlRenderer::DrawFrame(World& world) {
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  Clear();
  FillLetterbox(world);
  DrawWorld(world);
  DrawUi(world);
}

namespace {

// FNV-1a over 64-bit words, then the tail bytes.
void Mix(std::uint64_t& digest, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    digest = (digest ^ word) * 0x100000001b3ull;
  }
  for (; i < size; ++i) digest = (digest ^ bytes[i]) * 0x100000001b3ull;
}

template <class T>
void MixValue(std::uint64_t& digest, const T& value) {
  Mix(digest, &value, sizeof value);
}

}  // namespace

// A texture's digest is that of its pixels, as it was made: a kept frame is
// shown only where every texture it drew holds the same pixels again, so a
// changed picture, font or text is drawn afresh.
void SdlRenderer::NoteTexture(SDL_Texture* texture, SDL_Surface* pixels) {
  if (!notingTextures || !texture || !pixels) return;
  std::uint64_t digest = 0xcbf29ce484222325ull;
  MixValue(digest, pixels->w);
  MixValue(digest, pixels->h);
  MixValue(digest, pixels->format->format);
  const std::size_t rowBytes = static_cast<std::size_t>(pixels->w) * pixels->format->BytesPerPixel;
  if (SDL_MUSTLOCK(pixels)) SDL_LockSurface(pixels);
  for (int row = 0; row < pixels->h; ++row)
    Mix(digest, static_cast<const char*>(pixels->pixels) + static_cast<std::size_t>(row) * pixels->pitch, rowBytes);
  if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
  textureDigests[texture] = digest;
}

void SdlRenderer::Digest(const void* data, std::size_t size) { Mix(*digesting, data, size); }

// What a drawing call draws with besides its own arguments: the renderer's
// colour, blend mode, viewport, clip and scale, and the texture's pixels and
// how it is blended, tinted and filtered.
void SdlRenderer::DigestState(SDL_Texture* texture) {
  Uint8 rgba[4] = {};
  SDL_GetRenderDrawColor(sdl, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  Digest(rgba, sizeof rgba);
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(sdl, &blend);
  MixValue(*digesting, blend);
  SDL_Rect viewport{};
  SDL_RenderGetViewport(sdl, &viewport);
  MixValue(*digesting, viewport);
  SDL_Rect clip{};
  SDL_RenderGetClipRect(sdl, &clip);
  MixValue(*digesting, clip);
  float scale[2] = {1.0f, 1.0f};
  SDL_RenderGetScale(sdl, &scale[0], &scale[1]);
  Digest(scale, sizeof scale);
  if (!texture) return;
  auto known = textureDigests.find(texture);
  if (known == textureDigests.end()) {
    digestable = false;
    return;
  }
  MixValue(*digesting, known->second);
  SDL_GetTextureColorMod(texture, &rgba[0], &rgba[1], &rgba[2]);
  SDL_GetTextureAlphaMod(texture, &rgba[3]);
  Digest(rgba, sizeof rgba);
  SDL_GetTextureBlendMode(texture, &blend);
  MixValue(*digesting, blend);
  SDL_ScaleMode filter = SDL_ScaleModeNearest;
  SDL_GetTextureScaleMode(texture, &filter);
  MixValue(*digesting, filter);
}

void SdlRenderer::Clear() {
  if (gathering) return;
  if (!digesting) {
    SDL_RenderClear(sdl);
    return;
  }
  Digest("clear", 5);
  DigestState(nullptr);
}

void SdlRenderer::FillRect(const SDL_Rect& rect) {
  if (gathering) return;
  if (!digesting) {
    SDL_RenderFillRect(sdl, &rect);
    return;
  }
  Digest("fill", 4);
  DigestState(nullptr);
  MixValue(*digesting, rect);
}

void SdlRenderer::Copy(SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect* to) {
  if (gathering) return;
  if (!digesting) {
    SDL_RenderCopy(sdl, texture, from, to);
    return;
  }
  Digest("copy", 4);
  DigestState(texture);
  const SDL_Rect none{-1, -1, -1, -1};
  MixValue(*digesting, from ? *from : none);
  MixValue(*digesting, to ? *to : none);
}

void SdlRenderer::CopyF(SDL_Texture* texture, const SDL_FRect& to) {
  if (gathering) return;
  if (!digesting) {
    SDL_RenderCopyF(sdl, texture, nullptr, &to);
    return;
  }
  Digest("copyf", 5);
  DigestState(texture);
  MixValue(*digesting, to);
}

void SdlRenderer::Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                           int indexCount) {
  if (gathering) return;
  if (!digesting) {
    SDL_RenderGeometry(sdl, texture, vertices, count, indices, indexCount);
    return;
  }
  Digest("geometry", 8);
  DigestState(texture);
  MixValue(*digesting, count);
  MixValue(*digesting, indexCount);
  if (count > 0) Digest(vertices, sizeof(SDL_Vertex) * static_cast<std::size_t>(count));
  if (indexCount > 0) Digest(indices, sizeof(int) * static_cast<std::size_t>(indexCount));
}

// The look-ahead walks (gathering) draw nothing: what they would draw is
// drawn by the frame itself, and SDL would carry out every walk's copies at
// the present.

// The first frame that shows anything: its digest is made by walking it
// through the drawing calls without drawing, and when the frame kept from
// the last start has that digest, it is shown as it is (the whole output,
// unscaled, unblended) in place of drawing. Otherwise the frame is drawn and
// kept for the next start.
bool SdlRenderer::ShowKeptFrame(World& world) {
  PictureCache::ShownFrame kept = shownAhead.get();
  notingTextures = false;
  int ow = 0;
  int oh = 0;
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererOutputSize(sdl, &ow, &oh) == 0 && SDL_GetRendererInfo(sdl, &info) == 0;
  // Whatever else decides the pixels: this way of keeping, SDL's version,
  // the kind of renderer and the output's size.
  std::uint64_t digest = 0xcbf29ce484222325ull;
  digesting = &digest;
  digestable = known && info.name;
  Digest("sky dart first frame 1", 22);
  SDL_version version;
  SDL_GetVersion(&version);
  MixValue(digest, version);
  if (info.name) Digest(info.name, std::strlen(info.name));
  MixValue(digest, ow);
  MixValue(digest, oh);
  DrawFrame(world);
  digesting = nullptr;
  standingIn = false;
  textureDigests.clear();
  const bool same = digestable && kept.pixels && kept.digest == digest && kept.pixels->w == ow && kept.pixels->h == oh;
  // The pixels go onto the window as they are, where the window system lets
  // them: a first textured draw costs more (with OpenGL on a CPU rasteriser,
  // compiling its shaders first), and so does a copy and a present.
  if (same && PutOnWindow(SDL_RenderGetWindow(sdl), kept.pixels)) {
    SDL_FreeSurface(kept.pixels);
    showedKeptFrame = true;
    frameOnWindow = true;
    return true;
  }
  if (same) shownTexture = SDL_CreateTextureFromSurface(sdl, kept.pixels);
  SDL_FreeSurface(kept.pixels);
  if (!shownTexture) {
    DrawFrame(world);
    if (digestable) KeepShownFrame(digest);
    return true;
  }
  showedKeptFrame = true;
  SDL_SetTextureBlendMode(shownTexture, SDL_BLENDMODE_NONE);
  SDL_RenderSetLogicalSize(sdl, 0, 0);
  SDL_RenderCopy(sdl, shownTexture, nullptr, nullptr);
  SDL_RenderSetLogicalSize(sdl, Screen::width, Screen::height);
  return true;
}

// The frame just drawn, read back whole and written on a thread of its own.
void SdlRenderer::KeepShownFrame(std::uint64_t frameDigest) {
  int ow = 0;
  int oh = 0;
  if (!pictureCache || SDL_GetRendererOutputSize(sdl, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!frame) return;
  SDL_RenderSetLogicalSize(sdl, 0, 0);
  const bool read = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, frame->pixels, frame->pitch) == 0;
  SDL_RenderSetLogicalSize(sdl, Screen::width, Screen::height);
  if (!read) {
    SDL_FreeSurface(frame);
    return;
  }
  auto keep = [cache = pictureCache, frameDigest, frame] {
    cache->StoreShownFrame(frameDigest, frame);
    SDL_FreeSurface(frame);
  };
#ifdef __EMSCRIPTEN__
  keep();
#else
  try {
    keeping = std::async(std::launch::async, keep);
  } catch (const std::system_error&) {
    keep();
  }
#endif
}

// The bars beside the letterboxed screen show the world's fill picture,
// tiled at the size it takes on the screen itself and dimmed, so the game
// sits in its own sky rather than in black. The logical size is set aside
// while they are drawn (it keeps drawing inside the screen) and put back.
void SdlRenderer::FillLetterbox(const World& world) {
  if (world.letterboxFill.empty() || gathering) return;
  int ow = 0;
  int oh = 0;
  if (SDL_GetRendererOutputSize(sdl, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  const float scale = std::min(static_cast<float>(ow) / Screen::width, static_cast<float>(oh) / Screen::height);
  const int sw = static_cast<int>(std::lround(Screen::width * scale));
  const int sh = static_cast<int>(std::lround(Screen::height * scale));
  const SDL_Rect bars[] = {{0, 0, (ow - sw) / 2, oh},
                           {(ow + sw) / 2, 0, ow - (ow + sw) / 2, oh},
                           {0, 0, ow, (oh - sh) / 2},
                           {0, (oh + sh) / 2, ow, oh - (oh + sh) / 2}};
  const int tile = std::max(1, sw / 2);
  SDL_Texture* picture = PictureTexture(world.letterboxFill.path, tile, tile);
  if (!picture) return;
  SDL_RenderSetLogicalSize(sdl, 0, 0);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 90);
  for (const SDL_Rect& bar : bars) {
    if (bar.w <= 0 || bar.h <= 0) continue;
    SDL_RenderSetClipRect(sdl, &bar);
    // Tiles line up with the screen's own left and top edges.
    const int left = (ow - sw) / 2;
    const int top = (oh - sh) / 2;
    const int x0 = left - ((left + tile - 1) / tile) * tile;
    const int y0 = top - ((top + tile - 1) / tile) * tile;
    for (int y = y0; y < bar.y + bar.h; y += tile)
      for (int x = x0; x < bar.x + bar.w; x += tile) {
        if (x + tile <= bar.x || y + tile <= bar.y) continue;
        SDL_Rect to{x, y, tile, tile};
        Copy(picture, nullptr, &to);
      }
    FillRect(bar);
  }
  SDL_RenderSetClipRect(sdl, nullptr);
  SDL_RenderSetLogicalSize(sdl, Screen::width, Screen::height);
}

void SdlRenderer::DrawWorld(World& world) {
  Camera::AllCameras(world, cameras);
  if (cameras.empty()) return;

  // Everything drawable, in the order objects were made, then by sorting
  // order, the making order kept among equals. Each carries its place in the
  // making order so that std::sort can keep it: std::stable_sort would take
  // a buffer from the heap every frame.
  drawables.clear();
  for (const auto& object : world.Objects()) {
    if (!object->activeInHierarchy() || object->IsRemoving()) continue;
    int layer = ObjectLayer::Get(*object);
    for (const auto& component : object->Components())
      if (auto* drawable = dynamic_cast<const Drawable*>(component.get()); drawable && drawable->enabled())
        drawables.push_back({drawable, layer, drawables.size()});
  }
  std::sort(drawables.begin(), drawables.end(), [](const WorldDrawable& a, const WorldDrawable& b) {
    if (a.drawable->sortingOrder != b.drawable->sortingOrder) return a.drawable->sortingOrder < b.drawable->sortingOrder;
    return a.made < b.made;
  });

  for (Camera* camera : cameras) {
    if (camera->clearFlags == Camera::ClearMode::SolidColor) {
      // An opaque fill needs no blending, and blending the whole screen
      // costs a software renderer milliseconds.
      SDL_Color bg = ToSdl(camera->backgroundColor);
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(sdl, bg.r, bg.g, bg.b, 255);
      SDL_Rect full{0, 0, Screen::width, Screen::height};
      FillRect(full);
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    }
    glm::mat4 view = camera->WorldToScreenMatrix();
    for (const auto& [drawable, layer, made] : drawables) {
      if (!camera->DrawsLayer(layer)) continue;
      if (auto* particles = dynamic_cast<const ParticleSystem*>(drawable)) {
        AddParticles(*particles, *camera, view);
        continue;
      }
      FlushParticles();
      if (auto* sprite = dynamic_cast<const SpriteRenderer*>(drawable))
        DrawSprite(*sprite, *camera, view);
      else if (auto* mesh = dynamic_cast<const MeshRenderer*>(drawable))
        DrawMesh(*mesh, *camera, view);
    }
    FlushParticles();
  }
}

namespace {

bool InDepth(const Camera& camera, float depth) {
  return depth >= camera.nearClipPlane && depth <= camera.farClipPlane;
}

bool OffScreen(const SDL_Vertex* v, int count) {
  float minX = v[0].position.x;
  float maxX = minX;
  float minY = v[0].position.y;
  float maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, v[i].position.x);
    maxX = std::max(maxX, v[i].position.x);
    minY = std::min(minY, v[i].position.y);
    maxY = std::max(maxY, v[i].position.y);
  }
  return maxX < 0.0f || minX > Screen::width || maxY < 0.0f || minY > Screen::height;
}

SDL_FPoint ToTarget(const glm::vec4& screen) { return {screen.x, static_cast<float>(Screen::height) - screen.y}; }

int PixelSize(float worldUnits, float ppu) {
  return std::clamp(static_cast<int>(std::lround(std::abs(worldUnits) * ppu)), 1, 4096);
}

// Particle pictures come in a few sizes only, so systems of similar sizes
// share a texture (and a batch).
int ParticleTextureSize(float pixels) {
  int size = 16;
  while (size < pixels && size < 256) size *= 2;
  return size;
}

}  // namespace

SDL_Texture* SdlRenderer::WorldTexture(const std::string& path, int w, int h) {
  SDL_Texture* texture = PictureTexture(path, w, h);
  // World pictures are stretched (a growing blast, a particle shrinking
  // away, the screen scaled into the window): filter them smoothly.
  if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

void SdlRenderer::DrawSprite(const SpriteRenderer& sprite, const Camera& camera, const glm::mat4& view) {
  if (sprite.color.a <= 0.0f) return;
  glm::mat4 m = view * sprite.transform().LocalToWorldMatrix();
  if (!InDepth(camera, (m * glm::vec4(0, 0, 0, 1)).z)) return;
  glm::vec2 half = sprite.size * 0.5f;
  const glm::vec2 local[4] = {{-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}, {-half.x, -half.y}};
  const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Color tint = ToSdl(sprite.color);
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {ToTarget(m * glm::vec4(local[i], 0.0f, 1.0f)), tint, uv[i]};
  if (OffScreen(v, 4)) return;
  float ppu = 1.0f / camera.UnitsPerPixel();
  SDL_Texture* texture =
      sprite.sprite.empty() ? nullptr : WorldTexture(sprite.sprite.path, PixelSize(sprite.size.x, ppu), PixelSize(sprite.size.y, ppu));
  if (!sprite.sprite.empty() && !texture) return;
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  Geometry(texture, v, 4, indices, 6);
}

void SdlRenderer::DrawMesh(const MeshRenderer& mesh, const Camera& camera, const glm::mat4& view) {
  const Material& material = mesh.drawnMaterial();
  if (material.color.a <= 0.0f) return;
  const Transform& t = mesh.transform();
  glm::mat4 m = view * t.LocalToWorldMatrix();
  if (!InDepth(camera, (m * glm::vec4(0, 0, 0, 1)).z)) return;
  SDL_Color tint = ToSdl(material.color);
  auto at = [&](float x, float y) { return ToTarget(m * glm::vec4(x, y, 0.0f, 1.0f)); };

  if (material.mainTexture.empty()) {
    SDL_Vertex v[4] = {{at(-0.5f, 0.5f), tint, {0, 0}}, {at(0.5f, 0.5f), tint, {1, 0}},
                       {at(0.5f, -0.5f), tint, {1, 1}}, {at(-0.5f, -0.5f), tint, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (!OffScreen(v, 4)) Geometry(nullptr, v, 4, indices, 6);
    return;
  }
  // SDL draws no repeating textures, so the quad is cut where the texture
  // repeats and each part is drawn with its own piece of the texture.
  glm::vec2 tiling = material.mainTextureScale;
  tiling.x = std::max(1e-3f, std::abs(tiling.x));
  tiling.y = std::max(1e-3f, std::abs(tiling.y));
  glm::vec2 offset = material.mainTextureOffset;
  glm::vec3 scale = t.lossyScale();
  float ppu = 1.0f / camera.UnitsPerPixel();
  SDL_Texture* texture = WorldTexture(material.mainTexture.path, std::min(2048, PixelSize(scale.x / tiling.x, ppu)),
                                      std::min(2048, PixelSize(scale.y / tiling.y, ppu)));
  if (!texture) return;
  float u0 = offset.x * tiling.x;
  float u1 = (1.0f + offset.x) * tiling.x;
  float v0 = offset.y * tiling.y;
  float v1 = (1.0f + offset.y) * tiling.y;
  if (std::floor(u1) - std::floor(u0) > 64.0f || std::floor(v1) - std::floor(v0) > 64.0f) return;
  auto localX = [&](float u) { return u / tiling.x - offset.x - 0.5f; };
  auto localY = [&](float v) { return v / tiling.y - offset.y - 0.5f; };
  // Each piece keeps one texel clear of its picture's edge: the edge row of a
  // rasterised picture is partly transparent, and it showed as a thin line
  // where two repeats meet.
  int textureW = 1;
  int textureH = 1;
  TextureSize(texture, textureW, textureH);
  const float insetU = 1.0f / static_cast<float>(std::max(2, textureW));
  const float insetV = 1.0f / static_cast<float>(std::max(2, textureH));
  auto texU = [&](float u) { return insetU + u * (1.0f - 2.0f * insetU); };
  auto texV = [&](float v) { return insetV + v * (1.0f - 2.0f * insetV); };
  // Pieces overlap their neighbours by a pixel and a half of the window,
  // whatever its size: drawn as blits, a piece's place and size are each
  // cut to whole pixels, which can take up to a pixel off its far edge. At
  // one logical pixel, a window smaller than the logical screen overlapped
  // by less than that, and the sky showed through in a line.
  float renderScaleX = 1.0f;
  float renderScaleY = 1.0f;
  SDL_RenderGetScale(sdl, &renderScaleX, &renderScaleY);
  const float overlapPixels = 1.5f / std::max(1e-3f, std::min({1.0f, renderScaleX, renderScaleY}));
  const float overlapX = overlapPixels / std::max(1e-3f, std::abs(scale.x) * ppu);
  const float overlapY = overlapPixels / std::max(1e-3f, std::abs(scale.y) * ppu);
  std::vector<SDL_Vertex>& vertices = meshVertices;
  std::vector<int>& indices = meshIndices;
  vertices.clear();
  indices.clear();
  for (float cu = std::floor(u0); cu < u1; cu += 1.0f)
    for (float cv = std::floor(v0); cv < v1; cv += 1.0f) {
      float ua = std::max(u0, cu);
      float ub = std::min(u1, cu + 1.0f);
      float va = std::max(v0, cv);
      float vb = std::min(v1, cv + 1.0f);
      if (ub <= ua || vb <= va) continue;
      int base = static_cast<int>(vertices.size());
      // Corners from the top left, clockwise on screen, as for sprites (the
      // software renderer blits such quads instead of filling triangles).
      // Texture rows run top-down; v runs up.
      float right = localX(ub) + overlapX;
      float top = localY(vb) + overlapY;
      vertices.push_back({at(localX(ua), top), tint, {texU(ua - cu), texV(1.0f - (vb - cv))}});
      vertices.push_back({at(right, top), tint, {texU(ub - cu), texV(1.0f - (vb - cv))}});
      vertices.push_back({at(right, localY(va)), tint, {texU(ub - cu), texV(1.0f - (va - cv))}});
      vertices.push_back({at(localX(ua), localY(va)), tint, {texU(ua - cu), texV(1.0f - (va - cv))}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  if (indices.empty()) return;
  Geometry(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
           static_cast<int>(indices.size()));
}

void SdlRenderer::AddParticles(const ParticleSystem& system, const Camera& camera, const glm::mat4& view) {
  if (system.particles().empty()) return;
  float ppu = 1.0f / camera.UnitsPerPixel();
  SDL_Texture* texture = nullptr;
  if (!system.texture.empty()) {
    int size = ParticleTextureSize(system.startSize * ppu);
    texture = WorldTexture(system.texture.path, size, size);
    if (!texture) return;
  }
  if (texture != batchTexture) FlushParticles();
  batchTexture = texture;
  for (const auto& particle : system.particles()) {
    glm::vec4 centre = view * glm::vec4(system.WorldPosition(particle), 1.0f);
    if (!InDepth(camera, centre.z)) continue;
    Color c = system.ParticleColor(particle);
    if (c.a <= 0.0f) continue;
    float half = system.ParticleSize(particle) * ppu * 0.5f;
    if (half <= 0.0f) continue;
    if (centre.x + half < 0.0f || centre.x - half > Screen::width || centre.y + half < 0.0f ||
        centre.y - half > Screen::height)
      continue;
    float rad = particle.rotation * Deg2Rad;
    glm::vec2 ax(std::cos(rad) * half, std::sin(rad) * half);
    glm::vec2 ay(-ax.y, ax.x);
    SDL_Color tint = ToSdl(c);
    int base = static_cast<int>(batchVertices.size());
    auto corner = [&](glm::vec2 p, SDL_FPoint uv) {
      batchVertices.push_back({{p.x, static_cast<float>(Screen::height) - p.y}, tint, uv});
    };
    glm::vec2 o(centre.x, centre.y);
    corner(o - ax + ay, {0, 0});
    corner(o + ax + ay, {1, 0});
    corner(o + ax - ay, {1, 1});
    corner(o - ax - ay, {0, 1});
    batchIndices.insert(batchIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

void SdlRenderer::FlushParticles() {
  if (!batchIndices.empty())
    Geometry(batchTexture, batchVertices.data(), static_cast<int>(batchVertices.size()), batchIndices.data(),
             static_cast<int>(batchIndices.size()));
  batchVertices.clear();
  batchIndices.clear();
  batchTexture = nullptr;
}

}  // namespace engine
