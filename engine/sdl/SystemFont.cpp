// The desktop's font: DejaVu Sans from the system's font folders, found
// through fontconfig (we ship no font of our own on the desktop).

#include <string>

#include <fontconfig/fontconfig.h>

#include "engine/sdl/SdlRenderer.h"

namespace engine {

std::string FindSystemFont(bool bold) {
  if (!FcInit()) return {};
  std::string found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // The font's path is all we keep; fontconfig's own tables go again.
  FcFini();
  return found;
}

}  // namespace engine
