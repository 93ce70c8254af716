#include "engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine {
namespace {

std::filesystem::path& RootSlot() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("SKYDART_ASSETS"); env && *env) return std::filesystem::path(env);
    return std::filesystem::path(SKYDART_ASSET_DIR);
  }();
  return root;
}

}  // namespace

std::filesystem::path Resources::Root() { return RootSlot(); }

void Resources::SetRoot(std::filesystem::path root) { RootSlot() = std::move(root); }

std::optional<std::filesystem::path> Resources::Find(const std::string& relativePath) {
  // Entries are names inside the store; a name that climbs out of it is not one.
  std::filesystem::path rel(relativePath);
  if (rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  auto full = Root() / rel;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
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
