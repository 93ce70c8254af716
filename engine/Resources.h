#pragma once
// The packaged resource store: the files under assets/, looked up by a path
// relative to the store's top level ("GameData", "art/coin.svg"). Data assets
// are found by their name without extension, as the game's loader expects.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// A picture from the store (an SVG under art/), drawn as a sprite.
struct Sprite {
  std::string path;
  bool operator==(const Sprite&) const = default;
  bool empty() const { return path.empty(); }
};

// A picture used as a repeating texture (backgrounds, menu backdrops).
struct Texture {
  std::string path;
  bool operator==(const Texture&) const = default;
  bool empty() const { return path.empty(); }
};

class Resources final {
 public:
  // The folder that holds the store, searched once: the folder named by the
  // identity's override variable when it is set (a test's own fixture), then
  // ../share/<data folder> beside the executable (an installed game), then
  // the source tree's assets/ (a build run in place).
  static std::filesystem::path Root();
  // Puts the store somewhere else; an empty path searches again.
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path SearchRoot();

  // The full path of an entry, or nothing when the store has no such file.
  static std::optional<std::filesystem::path> Find(const std::string& relativePath);

  // A data asset by name: "GameData" finds GameData.json at the top level.
  // Nothing when absent. Throws std::runtime_error when it cannot be read.
  static std::optional<std::string> LoadDataAsset(const std::string& name);
};

}  // namespace engine
