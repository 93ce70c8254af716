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
//
// Sharp on every screen: the canvas holds as many pixels as the screen shows
// it on (its size on the page times the device's pixel ratio, at most
// `maxPixelRatio`), and pictures and texts are made at that many pixels.
//
// Idle as the desktop is: once nothing moves (PageOptions::atRest) and no
// input came for a second, a frame is drawn four times a second only, and
// the next input wakes the loop at the next animation frame. While the tab
// is hidden, nothing runs at all.

#include <functional>

namespace engine {

class World;
class WebDevice;

struct PageOptions {
  // Runs right after every presented frame (the page's start-up marks).
  std::function<void()> afterPresent;
  // Whether the game shows nothing that moves by itself now (as the
  // window's WindowOptions::atRest).
  std::function<bool()> atRest;
  // Whether the game's first screen is there to be drawn. A frame that
  // starts before it is (the loader's, which shows nothing) is followed at
  // once, within the same animation frame of the browser, by the frames up
  // to the one that draws it, and only that one is presented. None: one
  // frame an animation frame from the start.
  std::function<bool()> firstScreenReady;
};

// The most canvas pixels per CSS pixel: past twice, a phone's screen shows
// no more detail, and each step costs drawing time on its slow CPU.
inline constexpr double maxPixelRatio = 2.0;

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

// Whether the player has touched the screen with a finger since the page
// started: from then on, this is a touch device.
bool PageTouched();

// How many frames the page drew since it started (the browser test counts
// them when idle and hidden).
long PageFramesDrawn();

}  // namespace engine
