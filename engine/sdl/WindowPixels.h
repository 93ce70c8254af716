#pragma once

#include <SDL.h>

namespace engine {

// Puts pixels the size of the window straight onto it through the window
// system, as they are, with no renderer involved: false, with nothing done,
// when that cannot be done exactly (not an X11 window, another size, a
// visual whose pixels are laid out otherwise).
//
// With the OpenGL renderer on a CPU rasteriser (Mesa without a GPU), the
// first textured draw of a start has its shaders compiled first, tens of
// milliseconds in front of the first picture; an X image of the same pixels
// reaches the window in a few. The renderer's own frames replace it from
// the next present on.
bool PutOnWindow(SDL_Window* window, const SDL_Surface* pixels);

}  // namespace engine
