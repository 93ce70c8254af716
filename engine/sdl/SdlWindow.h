#pragma once
// The window backend: a resizable window showing the logical screen
// letterboxed, the primary pointer from the mouse and from touch, and frames
// presented at the display's rate.
//
// Keys, as a desktop player expects them: Escape (and a phone's back button)
// asks the game for "back" (Input::RequestBack), and the game decides what
// that means; it never closes the window. F11 and Alt+Enter switch between
// the window and full screen on the desktop's own mode; the logical screen
// stays letterboxed at every size.

#include <functional>

namespace engine {

class World;

struct WindowOptions {
  int width = 450;   // initial window size; the logical screen is letterboxed in
  int height = 800;
  bool vsync = true;
  int maxFrames = 0;  // stop after this many frames (0: run until closed)
  // Runs right after every presented frame; returning false closes the
  // window after that frame (the start-up report stops the game this way).
  std::function<bool()> afterPresent;
};

// Runs the world until the window is closed. `beforeFrame` runs at the start
// of each frame (the game pauses/syncs through it). Returns the exit status.
int RunWindow(World& world, const WindowOptions& options, const std::function<void(bool quitting)>& onPauseOrQuit);

}  // namespace engine
