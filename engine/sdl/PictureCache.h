#pragma once
// Rasterised pictures kept on disk between runs, so that a start-up loads
// the pixels of the menu's art instead of drawing its SVGs again.
//
// An entry is keyed by the picture's file (its path, its size in bytes and
// its modification time) and the size it was drawn at: an SVG that changes
// (an update, a modder's edit) is drawn afresh. Each entry carries a
// checksum of its pixels; an entry that is short, foreign, stale or damaged
// is ignored, and the picture drawn again replaces it. Entries are written
// beside and renamed over, so a crash mid-write leaves no half entry.
//
// It also keeps the list of pictures the first frame drew last time, so the
// next start can load them on a worker thread while SDL starts up, and that
// frame's finished pixels.
//
// Safe on any thread: it keeps no state beyond its folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

namespace engine {

class PictureCache {
 public:
  // An empty folder turns the cache off (every Load misses, Store does nothing).
  explicit PictureCache(std::filesystem::path where) : folder(std::move(where)) {}

  // The user's cache folder for the game: $XDG_CACHE_HOME/FOLDER/pictures,
  // else ~/.cache/FOLDER/pictures; empty when neither can be told.
  static std::filesystem::path DefaultFolder(const std::string& dataFolder);

  // The picture `source` as drawn at (w, h), or null when there is no sound
  // entry for it. The caller owns the surface.
  SDL_Surface* Load(const std::filesystem::path& source, int w, int h) const;
  void Store(const std::filesystem::path& source, int w, int h, SDL_Surface* surface) const;

  // Load, else draws it with SDL2_image and stores it. Null when the
  // picture cannot be drawn.
  SDL_Surface* Rasterise(const std::filesystem::path& source, int w, int h) const;

  // The first frame's pictures (asset path and drawn size), as the last
  // run found them; empty when unknown.
  using Wanted = std::vector<std::tuple<std::string, int, int>>;
  Wanted FirstFrame() const;
  void StoreFirstFrame(const Wanted& wanted) const;

  // The first frame's text lines (the line, its size in pixels, bold), as
  // the last run drew them; empty when unknown. Lines that hold a line break
  // are not kept.
  using Lines = std::vector<std::tuple<std::string, int, bool>>;
  Lines FirstFrameTexts() const;
  void StoreFirstFrameTexts(const Lines& lines) const;

  // The first frame as it was last shown, whole output, with the digest of
  // everything that drew it (SdlRenderer's): a start whose first frame has
  // the same digest shows these pixels rather than drawing them again. No
  // pixels when none were kept or the file is damaged. The caller owns them.
  struct ShownFrame {
    std::uint64_t digest = 0;
    SDL_Surface* pixels = nullptr;
  };
  ShownFrame LoadShownFrame() const;
  void StoreShownFrame(std::uint64_t digest, SDL_Surface* frame) const;

  const std::filesystem::path& Folder() const { return folder; }

 private:
  std::filesystem::path EntryPath(const std::filesystem::path& source, int w, int h) const;
  std::filesystem::path folder;
};

// Draws an SVG at (w, h) with SDL2_image, no cache; null on failure.
SDL_Surface* RasteriseSvg(const std::filesystem::path& source, int w, int h);

}  // namespace engine
