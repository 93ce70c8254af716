#pragma once
// The primary pointer (the first finger, or the left mouse button), as the
// game sees it during one frame: went down, held, went up, and where, in
// logical screen pixels with the origin at the bottom-left and y up (the same
// space the cameras project into).
//
// Also the "back" request: the phone's back button, or Escape on a desktop.
// The engine does not decide what back means; it only shows the request for
// one frame, and the game's user interface answers it. Keys and a game pad
// come the same way: held keys and the stick as they are now (for
// steering), presses as one-frame actions (for menus and pause).

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

// Keys and pad controls the game answers, named the same way by every
// backend (the window maps its key codes here, the driver its key names).
// The first twelve are the keys the game has always answered; the other
// letters and the digits are there so a player can choose them for a
// bound action (see Bindings).
enum class Key {
  Left, Right, Up, Down, A, D, Tab, Enter, Space, Escape, P, R,
  B, C, E, F, G, H, I, J, K, L, M, N, O, Q, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Count
};
enum class PadButton { A, B, Start, DpadLeft, DpadRight, DpadUp, DpadDown, X, Y, Back, LeftShoulder, RightShoulder, Count };

// What the keys and pad mean in a frame. Each shows for one frame after
// the press that asked for it.
enum class Action { Confirm, Replay, Pause, FocusNext, FocusPrevious, Count };

std::optional<Key> KeyFromName(std::string_view name);
std::optional<PadButton> PadButtonFromName(std::string_view name);
// The short name the driver and the stored bindings use ("a", "space",
// "start"), and the name a player reads ("A", "Space", "Start").
std::string_view KeyName(Key key);
std::string_view PadButtonName(PadButton button);
std::string_view KeyLabel(Key key);
std::string_view PadButtonLabel(PadButton button);

// Which keys and pad buttons the player chose for the actions they may
// rebind. Escape (back), Enter (confirm), Tab and the arrows (focus, and the
// left and right arrows turn) and the d-pad (focus, and its left and right
// turn) always keep their meaning, so a player cannot bind themselves out of
// the menus; every other key and button may be chosen. Each slot holds a
// different key: Assign swaps with the slot that held the new key, so no
// action is ever left without one.
struct Bindings {
  enum KeySlot { TurnLeftKey, TurnRightKey, PauseKey, ConfirmKey, ReplayKey, keySlotCount };
  enum PadSlot { TurnLeftPad, TurnRightPad, ConfirmPad, BackPad, PausePad, padSlotCount };
  std::array<Key, keySlotCount> keys{Key::A, Key::D, Key::P, Key::Space, Key::R};
  std::array<PadButton, padSlotCount> pad{PadButton::LeftShoulder, PadButton::RightShoulder, PadButton::A,
                                          PadButton::B, PadButton::Start};

  static bool Bindable(Key key);
  static bool Bindable(PadButton button);
  // Puts `key` in `slot`; a slot that held it gets this slot's old key.
  // False (and nothing changes) for a key that cannot be bound.
  bool Assign(KeySlot slot, Key key);
  bool Assign(PadSlot slot, PadButton button);
  // Whether no two slots share a key and every key may be bound.
  bool Valid() const;
  bool operator==(const Bindings&) const = default;
};

// What steering reads from the input in one frame, after the user interface
// has taken its presses: the pointer's edges and place, the keys' turn and
// the stick's direction. A flight record keeps one per frame, and a replay
// puts it back in place of the live input.
struct InputSample {
  bool down = false;
  bool held = false;
  bool up = false;
  glm::vec2 position{0.0f};
  float turn = 0.0f;
  bool hasStick = false;
  glm::vec2 stick{0.0f};
  bool operator==(const InputSample&) const = default;
};

class Input final {
 public:
  bool PointerDown() const { return down; }
  bool PointerHeld() const { return held; }
  bool PointerUp() const { return up; }
  glm::vec2 PointerPosition() const { return position; }

  // Backends report the pointer as it is now; the frame loop turns the
  // changes into down/up edges once per frame.
  void SetPointer(bool pressed, glm::vec2 screenPosition);
  void BeginFrame();
  // A tap that the user interface took is not seen by the game below it.
  void ConsumePointer();

  // The frame's steering input as it stands, and the same put back: until
  // the next frame begins, the pointer, the turn and the stick read as the
  // sample says, whatever the backend reports.
  InputSample Sample() const;
  void Apply(const InputSample& sample);

  // Backends ask for "back" whenever the key comes; the game sees it as
  // BackPressed() during the next frame only, however many requests came
  // between two frames.
  void RequestBack() { backRequested = true; }
  bool BackPressed() const { return back; }
  // Whoever answered back (or an action) takes it, so that nothing later in
  // the frame answers it a second time.
  void ConsumeBack() { back = false; }

  // Keys and the pad, reported by backends as they go down and up. Shift
  // turns Tab backwards.
  void SetKey(Key key, bool pressed, bool shift = false);
  void SetPadButton(PadButton button, bool pressed);
  // The left stick, each axis from -1 to 1, y up.
  void SetPadStick(glm::vec2 stick);
  // Everything let go at once (the window lost the keyboard).
  void ReleaseAll();

  bool Pressed(Action action) const { return actions.test(static_cast<std::size_t>(action)); }
  void Consume(Action action) { actions.reset(static_cast<std::size_t>(action)); }

  // Steering by keys and d-pad: +1 turns left (anticlockwise), -1 right, 0
  // with neither or both held.
  float Turn() const;
  // Steering by stick: the direction the stick points, once it is pushed
  // past its dead zone.
  std::optional<glm::vec2> StickDirection() const;

  // The player's choice of keys and buttons; the defaults until set.
  void SetBindings(const Bindings& chosen) { bindings = chosen; }
  const Bindings& CurrentBindings() const { return bindings; }

  // The first key and the first pad button that went down since the last
  // frame (for choosing a new binding), shown for one frame like actions.
  std::optional<Key> KeyWentDown() const { return keyDown; }
  std::optional<PadButton> PadButtonWentDown() const { return padDown; }
  // Takes every press of this frame (the key just chosen must not also act).
  void ConsumeAll();

  // The window lost focus or was minimised since the last frame: a flight
  // pauses itself. Shows for one frame.
  void ReportFocusLost() { focusLostRequested = true; }
  bool FocusLost() const { return focusLost; }

  // Typing into a text field. While the game wants text, letters, digits
  // and Space type rather than act (a code holding a D must not turn, nor
  // an R replay); Enter, Escape, Tab and the arrows keep their meaning.
  // Backends report typed or pasted text (UTF-8) and Backspace; the game
  // sees them during the next frame, like presses.
  void WantText(bool wanted) { textWanted = wanted; }
  bool TextWanted() const { return textWanted; }
  void TypeText(std::string_view utf8);
  void EraseText() { ++erasesRequested; }
  const std::string& TypedText() const { return typed; }
  int Erased() const { return erases; }

  // A file dropped on the window, shown for one frame.
  void ReportDroppedFile(std::string path) { droppedRequested = std::move(path); }
  const std::optional<std::string>& DroppedFile() const { return dropped; }

  // Whether anything at all came from the player in the last frame: a
  // press, a key, a button, typing or the pointer moving.
  bool AnyInput() const { return anyInput; }

 private:
  bool pressedNow = false;
  bool pressedLastFrame = false;
  bool pressedSinceLastFrame = false;
  bool releasedSinceLastFrame = false;
  bool down = false;
  bool held = false;
  bool up = false;
  bool backRequested = false;
  bool back = false;
  bool focusLostRequested = false;
  bool focusLost = false;
  std::bitset<static_cast<std::size_t>(Key::Count)> keys;
  std::bitset<static_cast<std::size_t>(PadButton::Count)> pad;
  std::bitset<static_cast<std::size_t>(Action::Count)> requested;
  std::bitset<static_cast<std::size_t>(Action::Count)> actions;
  glm::vec2 stick{0.0f};
  glm::vec2 position{0.0f};
  Bindings bindings;
  std::optional<Key> keyRequested, keyDown;
  std::optional<PadButton> padRequested, padDown;
  // Set by Apply for the rest of the frame.
  bool applied = false;
  float appliedTurn = 0.0f;
  std::optional<glm::vec2> appliedStick;
  // Where the backend last put the pointer, kept while a sample covers it.
  glm::vec2 reportedPosition{0.0f};
  glm::vec2 lastFramePosition{0.0f};
  bool textWanted = false;
  std::string typing, typed;
  int erasesRequested = 0, erases = 0;
  std::optional<std::string> droppedRequested, dropped;
  bool inputSinceLastFrame = false;
  bool anyInput = false;
};

}  // namespace engine
