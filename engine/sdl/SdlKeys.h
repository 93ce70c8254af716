#pragma once
// The keys the game knows, from SDL's key codes; the window and the
// browser's page both read keys through it.

#include <optional>

#include <SDL.h>

#include "engine/Input.h"

namespace engine {

// The game's key for an SDL key code, or nothing for a key it ignores.
std::optional<Key> KeyOf(SDL_Keycode code);

}  // namespace engine
