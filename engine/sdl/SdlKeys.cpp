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
    default: return std::nullopt;
  }
}

}  // namespace engine
