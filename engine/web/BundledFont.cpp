// The browser's fonts: there is no fontconfig and no system font folder in a
// page, so the page's data carries DejaVu Sans (see web/fonts.sh) in the
// resource store's fonts/ folder.

#include <string>

#include "engine/Resources.h"
#include "engine/sdl/SdlRenderer.h"

namespace engine {

std::string FindSystemFont(bool bold) {
  auto file = Resources::Find(bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf");
  return file ? file->string() : std::string();
}

SystemFonts FindSystemFonts() { return {FindSystemFont(false), FindSystemFont(true)}; }

}  // namespace engine
