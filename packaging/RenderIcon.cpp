// Build tool: draws the game's SVG icon as a PNG of a given size, with the
// same SVG reader the game uses, for the icon theme's fixed sizes.
//   skydart_render_icon IN.svg SIZE OUT.png

#include <cstdio>
#include <cstdlib>

#include <SDL.h>
#include <SDL_image.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s IN.svg SIZE OUT.png\n", argv[0]);
    return 2;
  }
  int size = std::atoi(argv[2]);
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* picture = in && size > 0 ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  if (in) SDL_RWclose(in);
  if (!picture || IMG_SavePNG(picture, argv[3]) != 0) {
    std::fprintf(stderr, "%s: cannot draw %s at %d: %s\n", argv[0], argv[1], size, SDL_GetError());
    return 1;
  }
  SDL_FreeSurface(picture);
  return 0;
}
