#include "engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <SDL.h>

#include "engine/Identity.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path& RootSlot() {
  static fs::path root;
  return root;
}

bool HoldsStore(const fs::path& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(dir, ec);
}

// The installed layout: the game in <prefix>/bin, its assets in
// <prefix>/share/<data folder>. The executable's own folder is asked of the
// system, so the game runs from wherever the prefix was put.
fs::path BesideExecutable() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  fs::path dir = fs::path(base) / ".." / "share" / AppIdentity::Get().dataFolder;
  SDL_free(base);
  return dir.lexically_normal();
}

}  // namespace

fs::path Resources::SearchRoot() {
  // An installed game reads its own share folder first, so a stray variable
  // left in a shell cannot make it read another copy's assets; the override
  // serves a game run from a build or a checkout, then the build tree.
  if (fs::path installed = BesideExecutable(); HoldsStore(installed)) return installed;
  const Identity& identity = AppIdentity::Get();
  if (!identity.assetsVariable.empty())
    if (const char* env = std::getenv(identity.assetsVariable.c_str()); env && *env) return fs::path(env);
  return fs::path(BUILD_TREE_ASSET_DIR);
}

fs::path Resources::Root() {
  fs::path& root = RootSlot();
  if (root.empty()) root = SearchRoot();
  return root;
}

void Resources::SetRoot(fs::path root) { RootSlot() = std::move(root); }

std::optional<fs::path> Resources::Find(const std::string& relativePath) {
  // Entries are names inside the store; a name that climbs out of it is not one.
  fs::path rel(relativePath);
  if (rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  auto full = Root() / rel;
  std::error_code ec;
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  return full;
}

std::optional<std::string> Resources::LoadDataAsset(const std::string& name) {
  auto path = Find(name + ".json");
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path->string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace engine
