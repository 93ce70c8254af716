#pragma once
// Who the running game is, as far as the platform layer needs to know: the
// window's title, the application id (the desktop entry's name, the store
// link's id), the folder name its saves and installed assets live under,
// the environment variable that points the resource store elsewhere, and
// the store entry drawn as the window's icon.
//
// The engine holds no game names of its own. The game hands its identity
// over once, before anything else starts (main() does it first thing); until
// then a neutral one is in place, so an engine test runs without a game.

#include <string>

namespace engine {

struct Identity {
  std::string title = "Game";
  std::string appId = "org.example.Game";
  std::string dataFolder = "game";
  std::string assetsVariable;  // empty: no override variable
  std::string iconAsset;       // empty: the window keeps the system's icon
};

class AppIdentity final {
 public:
  static const Identity& Get();
  // Also forgets where the resource store was found, so that the next
  // lookup searches the new identity's places.
  static void Set(Identity identity);
};

}  // namespace engine
