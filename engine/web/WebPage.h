#pragma once
// The browser backend: the page's canvas shows the logical screen (720×1280,
// scaled and letterboxed by the page's stylesheet), the first finger or the
// mouse is the primary pointer, and the browser's animation frames drive the
// frame loop. The desktop's keys work as in the window, and the game pauses
// when the tab is hidden or loses the focus, as a window that loses it does.
//
// A touch is a finger and nothing else: the mouse events SDL or the browser
// make up from a touch are ignored, so one tap never counts twice. The
// browser's own keys (reload, full screen, its developer tools) stay the
// browser's: the page keeps them from the game (web/pre.js).

#include <functional>

namespace engine {

class World;
class WebDevice;

struct PageOptions {
  // Runs right after every presented frame (the page's start-up marks).
  std::function<void()> afterPresent;
};

// Opens the canvas, installs the browser's device services and hands the
// frame loop to the browser. Returns only when the canvas cannot be opened
// (with an error logged), giving false; otherwise the page runs the game from
// here on and this never returns.
bool RunPage(World& world, PageOptions options);

// The browser's device services while the page runs, or null.
WebDevice* PageDevice();

// How many times the primary pointer went down from a finger and from the
// mouse since the page started (the browser test checks that a tap is one
// finger press and no mouse press).
struct PagePresses {
  int touch = 0;
  int mouse = 0;
};
PagePresses PagePressCounts();

}  // namespace engine
