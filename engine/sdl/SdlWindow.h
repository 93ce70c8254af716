#pragma once
// The window backend: a resizable window showing the logical screen
// letterboxed, the primary pointer from the mouse and from touch, keys and
// a game pad, and frames presented at the display's rate.
//
// Keys, as a desktop player expects them: Escape (and a phone's back button)
// asks the game for "back", Enter, Space, Tab, the arrows, the letters and
// the digits go to the game as keys (engine/Input.h says what they mean); none of them closes
// the window. F11 and Alt+Enter switch between the window and full screen on
// the desktop's own mode; the logical screen stays letterboxed at every size.
// A game controller's buttons and left stick come the same way.
//
// Frames are presented with vsync where the renderer has it; every frame is
// also held to the display's refresh rate, so a renderer without vsync (the
// software one) does not spin a core drawing frames nobody sees. A game at
// rest (WindowOptions::atRest) is drawn a few times a second until the next
// input, which wakes the loop at once.
//
// Start-up: what needs no renderer goes first, on worker threads, while SDL
// starts and makes the window and its renderer: the font lookup, and the
// pictures the first frame drew last time (from the picture cache, or
// drawn again). The first frame then makes only textures of them.

#include <filesystem>
#include <functional>
#include <optional>

namespace engine {

class World;

// Where the window was and how big, to open it there again next time.
struct WindowPlacement {
  int width = 450;  // the window's size in screen coordinates
  int height = 800;
  std::optional<int> x;  // its frame's top-left corner on the desktop; none: centred
  std::optional<int> y;
  bool fullscreen = false;
};

struct WindowOptions {
  WindowPlacement placement;
  bool vsync = true;
  int maxFrames = 0;  // stop after this many frames (0: run until closed)
  // Runs right after every presented frame; returning false closes the
  // window after that frame (the start-up report stops the game this way).
  std::function<bool()> afterPresent;
  // Runs once as the window closes, with where it was, before the game's
  // own quit handling (onPauseOrQuit(true)).
  std::function<void(const WindowPlacement&)> onClose;
  // Whether the game shows nothing that moves by itself now (an idle menu,
  // the pause panel). Once it has been at rest with no input for a moment,
  // frames come a few times a second only, and at once again on any input.
  std::function<bool()> atRest;
  // Where rasterised pictures are kept between runs (PictureCache); empty:
  // nowhere, every start draws them afresh.
  std::filesystem::path pictureCache;
};

// The smallest window the game allows: half the logical screen, where the
// smallest texts are still readable.
inline constexpr int minimumWindowWidth = 360;
inline constexpr int minimumWindowHeight = 640;

// Runs the world until the window is closed. `onPauseOrQuit` runs when the
// game should put its saves on disk: with false when the window loses focus,
// is minimised or goes to the background, and with true once as the window
// closes. Returns the exit status.
int RunWindow(World& world, const WindowOptions& options, const std::function<void(bool quitting)>& onPauseOrQuit);

}  // namespace engine
