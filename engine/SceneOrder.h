#pragma once
// The scenes of the game in build order, so a scene can be named by its
// index as well as by its name. Scene registration fills it; World::LoadScene
// still does the loading.

#include <string>
#include <vector>

namespace engine {

class SceneOrder final {
 public:
  static void Set(std::vector<std::string> sceneNames);
  static int Count();
  // Throws std::out_of_range for an index outside the list.
  static const std::string& NameAt(int index);
};

}  // namespace engine
