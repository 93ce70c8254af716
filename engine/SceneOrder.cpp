/*
 * Keeps one program-wide list of scene names, which Set replaces whole and the lookups read by
 * position.
 */
#include "engine/SceneOrder.h"

#include <stdexcept>

namespace engine {
namespace {

std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void SceneOrder::Set(std::vector<std::string> sceneNames) { Names() = std::move(sceneNames); }

int SceneOrder::Count() { return static_cast<int>(Names().size()); }

// The reference points into the list itself, so it holds only until the next Set.
const std::string& SceneOrder::NameAt(int index) {
  // Before Set has run the list is empty, so even index 0 throws.
  if (index < 0 || index >= Count()) throw std::out_of_range("no scene with build index " + std::to_string(index));
  return Names()[static_cast<std::size_t>(index)];
}

}  // namespace engine
