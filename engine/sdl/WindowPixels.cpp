#include "engine/sdl/WindowPixels.h"

// Last: on X11 it brings Xlib's macros with it.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace engine {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// An X error while the pixels go out (Xlib's own handler would end the
// game) only means they were not shown.
bool xFailed = false;

int NoteXError(Display*, XErrorEvent*) {
  xFailed = true;
  return 0;
}

}  // namespace
#endif

bool PutOnWindow(SDL_Window* window, const SDL_Surface* pixels) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!window || !pixels || !pixels->pixels || !pixels->format) return false;
  // 32-bit words holding 0x00RRGGBB (the alpha byte ignored): what a
  // 24-bit TrueColor visual takes as it is, in the machine's byte order. A
  // DirectColor one (the renderer's own, on some X servers) takes the same
  // words through its colour map, as the renderer's frames do.
  const Uint32 format = pixels->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_XRGB8888) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const ::Window target = info.info.x11.window;
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display, target, &attributes) || attributes.map_state != IsViewable) return false;
  const Visual* visual = attributes.visual;
  if (attributes.width != pixels->w || attributes.height != pixels->h || !visual ||
      (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      (attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xff0000 ||
      visual->green_mask != 0x00ff00 || visual->blue_mask != 0x0000ff)
    return false;
  // A 32-bit visual takes the top byte as the window's own transparency,
  // where the renderer shows its frames opaque: only wholly opaque pixels
  // look the same put there.
  if (attributes.depth == 32 && format != SDL_PIXELFORMAT_XRGB8888) {
    const auto* bytes = static_cast<const Uint8*>(pixels->pixels);
    for (int y = 0; y < pixels->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(bytes + static_cast<std::size_t>(y) * pixels->pitch);
      for (int x = 0; x < pixels->w; ++x)
        if ((row[x] >> 24) != 0xff) return false;
    }
  }
  XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                               static_cast<char*>(pixels->pixels), static_cast<unsigned>(pixels->w),
                               static_cast<unsigned>(pixels->h), 32, pixels->pitch);
  if (!image) return false;
  image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  XSync(display, False);
  xFailed = false;
  auto* before = XSetErrorHandler(NoteXError);
  GC gc = XCreateGC(display, target, 0, nullptr);
  if (gc) {
    XPutImage(display, target, gc, image, 0, 0, 0, 0, static_cast<unsigned>(pixels->w),
              static_cast<unsigned>(pixels->h));
    XFreeGC(display, gc);
  }
  // On the X server before this counts as shown, as a present would be.
  XSync(display, False);
  XSetErrorHandler(before);
  image->data = nullptr;  // the caller's pixels
  XDestroyImage(image);
  return gc && !xFailed;
#else
  (void)window;
  (void)pixels;
  return false;
#endif
}

}  // namespace engine
