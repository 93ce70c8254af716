/*
 * Translates SDL key codes into the game's keys. The switch handles named keys and aliases, such
 * as both Enter keys; what it leaves falls to the letter and digit ranges, and other codes give
 * nothing.
 */
#include "engine/sdl/SdlKeys.h"

namespace engine {

std::optional<Key> KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_a: return Key::A;
    case SDLK_d: return Key::D;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_p: return Key::P;
    case SDLK_r: return Key::R;
    default: break;
  }
  // The other letters and the digits, for keys a player binds themselves.
  if (code >= SDLK_a && code <= SDLK_z) {
    // Listed in alphabetical order to match SDL's consecutive letter codes: SDLK_c gives index 2,
    // Key::C.
    constexpr Key letters[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::I,
                               Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P, Key::Q, Key::R,
                               Key::S, Key::T, Key::U, Key::V, Key::W, Key::X, Key::Y, Key::Z};
    return letters[code - SDLK_a];
  }
  // Relies on the digit keys following Digit0 in order in Key.
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
  return std::nullopt;
}

}  // namespace engine
