#pragma once
// The logical screen: 720 x 1280 pixels in portrait, letterboxed into
// whatever window or display the backend has. All screen-pixel figures in the
// game are logical pixels, origin bottom-left, y up.

namespace engine {

struct Screen {
  static constexpr int width = 720;
  static constexpr int height = 1280;
};

}  // namespace engine
