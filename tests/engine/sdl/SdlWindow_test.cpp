// The window backend on SDL's dummy video driver: the window keeps its
// minimum size and hands back where it was, and SDL's key, pad, focus and
// quit events reach the game as its own keys, pad buttons and requests.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <SDL.h>

#include "WorldFixture.h"
#include "engine/sdl/SdlWindow.h"

namespace {

class SdlWindowTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }

  // Runs the window; `step(n)` runs after the n-th presented frame, and
  // pushes the events the next frame should see.
  int Run(engine::WindowOptions options, std::function<void(int)> step) {
    // Frames count from 1. Returning false at the twentieth ends the run, so a test that pushes no
    // quit event still finishes. The lambdas may hold references to locals because RunWindow
    // returns before Run does.
    int frame = 0;
    options.afterPresent = [&] {
      step(++frame);
      return frame < 20;
    };
    options.onClose = [this](const engine::WindowPlacement& p) { closedAt = p; };
    // The sync callback only notes its flag: false when the focus is lost, true when the window
    // closes.
    return engine::RunWindow(world, options, [this](bool quitting) { syncs.push_back(quitting); });
  }
  // SDL copies the event into its queue, so a local one may be passed. A result of 1 means it was
  // queued; 0 would mean a filter dropped it.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  // Builds a key event with just the key code and modifiers; the scancode stays zero, so the
  // window has to go by the key code.
  static SDL_Event Key(Uint32 type, SDL_Keycode code, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    return e;
  }
  static SDL_Event Pad(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.type = type;
    e.cbutton.button = button;
    return e;
  }

  engine::WindowPlacement closedAt;
  std::vector<bool> syncs;
};

TEST_F(SdlWindowTest, TheWindowKeepsItsMinimumSizeAndHandsBackWhereItWas) {
  engine::WindowOptions options;
  // Both sides are below the minimum, so the size handed back at closing shows that the window was
  // enlarged.
  options.placement.width = 160;
  options.placement.height = 200;
  EXPECT_EQ(Run(options, [](int) {}), 0);
  EXPECT_EQ(closedAt.width, engine::minimumWindowWidth);
  EXPECT_EQ(closedAt.height, engine::minimumWindowHeight);
  EXPECT_FALSE(closedAt.fullscreen);
  EXPECT_EQ(syncs, std::vector<bool>{true}) << "the saves are put on disk once, as the window closes";
}

TEST_F(SdlWindowTest, KeysPadFocusAndQuitReachTheGame) {
  engine::Input& input = world.input();
  bool checked = false;
  // Each case checks what the events pushed in the case before it did, then pushes those for the
  // next frame. The order matters, since held keys carry over from frame to frame.
  int status = Run({}, [&](int frame) {
    switch (frame) {
      case 1:
        Push(Key(SDL_KEYDOWN, SDLK_LEFT));
        Push(Key(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT));
        Push(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
        break;
      case 2:
        EXPECT_EQ(input.Turn(), 1.0f);
        EXPECT_TRUE(input.Pressed(engine::Action::FocusPrevious)) << "Shift+Tab walks back";
        EXPECT_TRUE(input.Pressed(engine::Action::Pause));
        // Left was never released, so D now pulls against it: 1 and -1 give the 0 expected in the
        // next frame.
        Push(Key(SDL_KEYDOWN, SDLK_d));
        Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
        break;
      case 3: {
        EXPECT_EQ(input.Turn(), 0.0f) << "left and right held: straight on";
        EXPECT_TRUE(input.BackPressed());
        EXPECT_FALSE(input.Pressed(engine::Action::Pause)) << "a press shows for one frame";
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        Push(focus);
        break;
      }
      case 4:
        EXPECT_TRUE(input.FocusLost());
        EXPECT_EQ(input.Turn(), 0.0f);
        EXPECT_EQ(syncs, std::vector<bool>{false}) << "focus loss puts the saves on disk";
        // D alone gives -1. Had Left survived the loss of focus, the two would cancel to 0 again.
        Push(Key(SDL_KEYDOWN, SDLK_d));
        break;
      case 5: {
        EXPECT_EQ(input.Turn(), -1.0f) << "keys held when the focus went were let go";
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        Push(quit);
        // Set in the last expected frame, so a run that ended early cannot pass with its checks
        // skipped.
        checked = true;
        break;
      }
      default: ADD_FAILURE() << "the window went on after a quit request (frame " << frame << ")";
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(checked);
  // One sync for the lost focus and one for the close, in that order; the quit request adds none
  // of its own.
  EXPECT_EQ(syncs, (std::vector<bool>{false, true}));
}

}  // namespace
