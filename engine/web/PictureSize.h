#pragma once
// A picture's natural size as its SVG file declares it, for the page.
//
// Drawing a sliced or aspect-kept picture starts from its natural size.
// Rasterising the whole picture at that size only to learn it cost a slowed
// phone a tenth of its first frame, for textures nothing draws; a page has no
// picture cache on disk to make that cheap. The size is read from the root
// element's plain width and height instead, as the rasteriser reads them
// (in pixels, rounded up).

#include <string>

namespace engine {

// True with the size when the asset's root <svg> element declares width and
// height as plain (or "px") numbers; false otherwise (the caller then
// rasterises, as before). Each file is read once.
bool DeclaredPictureSize(const std::string& path, int& w, int& h);

}  // namespace engine
