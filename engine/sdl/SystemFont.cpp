// The desktop's fonts: DejaVu Sans from the system's font folders, found
// through fontconfig (we ship no font of our own on the desktop).

#include <string>

#include <fontconfig/fontconfig.h>

#include "engine/sdl/SdlRenderer.h"

namespace engine {
namespace {

std::string MatchFont(const char* name) {
  std::string found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

SystemFonts FindSystemFonts() {
  // Loading fontconfig's tables is the slow part, so both faces are looked
  // up in one go; the paths are all we keep, and the tables go again.
  if (!FcInit()) return {};
  SystemFonts fonts{MatchFont("DejaVu Sans"), MatchFont("DejaVu Sans:bold")};
  FcFini();
  return fonts;
}

std::string FindSystemFont(bool bold) {
  SystemFonts fonts = FindSystemFonts();
  return bold ? fonts.bold : fonts.regular;
}

}  // namespace engine
