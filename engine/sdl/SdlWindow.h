#pragma once
// The window backend: a resizable window showing the logical screen
// letterboxed, the primary pointer from the mouse and from touch, and frames
// presented at the display's rate.

#include <functional>

namespace engine {

class World;

struct WindowOptions {
  int width = 450;   // initial window size; the logical screen is letterboxed in
  int height = 800;
  bool vsync = true;
  int maxFrames = 0;  // stop after this many frames (0: run until closed)
};

// Runs the world until the window is closed. `beforeFrame` runs at the start
// of each frame (the game pauses/syncs through it). Returns the exit status.
int RunWindow(World& world, const WindowOptions& options, const std::function<void(bool quitting)>& onPauseOrQuit);

}  // namespace engine
