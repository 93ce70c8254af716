/*
 * Turns what backends report at any moment into a steady picture of one frame. The setters update
 * the live state (held keys, stick, pointer) and collect one-time requests; BeginFrame moves the
 * requests into the fields the game reads and empties them, so that each shows for a single frame.
 * Turn and StickDirection read the live state directly unless Apply has put a recorded sample over
 * it, which lasts until the next BeginFrame. Bindings decides which keys and buttons lead to which
 * action, beside fixed ones such as Escape and the arrows.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {
namespace {

constexpr float stickDeadZone = 0.35f;

struct KeyEntry {
  std::string_view name;
  std::string_view label;
  Key key;
};
// The rows must follow the order of the Key enum, because KeyName and KeyLabel index the table by
// the key's value; the assertion below checks only the number of rows.
constexpr KeyEntry keyNames[] = {
    {"left", "Left", Key::Left},   {"right", "Right", Key::Right}, {"up", "Up", Key::Up},
    {"down", "Down", Key::Down},   {"a", "A", Key::A},             {"d", "D", Key::D},
    {"tab", "Tab", Key::Tab},      {"enter", "Enter", Key::Enter}, {"space", "Space", Key::Space},
    {"escape", "Esc", Key::Escape}, {"p", "P", Key::P},            {"r", "R", Key::R},
    {"b", "B", Key::B},            {"c", "C", Key::C},             {"e", "E", Key::E},
    {"f", "F", Key::F},            {"g", "G", Key::G},             {"h", "H", Key::H},
    {"i", "I", Key::I},            {"j", "J", Key::J},             {"k", "K", Key::K},
    {"l", "L", Key::L},            {"m", "M", Key::M},             {"n", "N", Key::N},
    {"o", "O", Key::O},            {"q", "Q", Key::Q},             {"s", "S", Key::S},
    {"t", "T", Key::T},            {"u", "U", Key::U},             {"v", "V", Key::V},
    {"w", "W", Key::W},            {"x", "X", Key::X},             {"y", "Y", Key::Y},
    {"z", "Z", Key::Z},            {"0", "0", Key::Digit0},        {"1", "1", Key::Digit1},
    {"2", "2", Key::Digit2},       {"3", "3", Key::Digit3},        {"4", "4", Key::Digit4},
    {"5", "5", Key::Digit5},       {"6", "6", Key::Digit6},        {"7", "7", Key::Digit7},
    {"8", "8", Key::Digit8},       {"9", "9", Key::Digit9},
};
static_assert(std::size(keyNames) == static_cast<std::size_t>(Key::Count));

struct PadEntry {
  std::string_view name;
  std::string_view label;
  PadButton button;
};
// Indexed by the button's value as well, so its rows follow the PadButton enum.
constexpr PadEntry padNames[] = {
    {"a", "A", PadButton::A},
    {"b", "B", PadButton::B},
    {"start", "Start", PadButton::Start},
    {"left", "D-pad left", PadButton::DpadLeft},
    {"right", "D-pad right", PadButton::DpadRight},
    {"up", "D-pad up", PadButton::DpadUp},
    {"down", "D-pad down", PadButton::DpadDown},
    {"x", "X", PadButton::X},
    {"y", "Y", PadButton::Y},
    {"back", "Back", PadButton::Back},
    {"lb", "LB", PadButton::LeftShoulder},
    {"rb", "RB", PadButton::RightShoulder},
};
static_assert(std::size(padNames) == static_cast<std::size_t>(PadButton::Count));

// Hands the slot's old value to whichever slot held the new one. With the default keys, putting P
// in TurnLeftKey leaves A in PauseKey. A value already in its slot changes nothing.
template <class Slots, class Value>
bool AssignSwapping(Slots& slots, std::size_t slot, Value value) {
  Value old = slots[slot];
  for (Value& other : slots)
    if (other == value) other = old;
  slots[slot] = value;
  return true;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  for (const auto& entry : keyNames)
    if (entry.name == name) return entry.key;
  return std::nullopt;
}

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  for (const auto& entry : padNames)
    if (entry.name == name) return entry.button;
  return std::nullopt;
}

// Count has no row in the table, so it must not be passed here.
std::string_view KeyName(Key key) { return keyNames[static_cast<std::size_t>(key)].name; }
std::string_view KeyLabel(Key key) { return keyNames[static_cast<std::size_t>(key)].label; }
std::string_view PadButtonName(PadButton button) { return padNames[static_cast<std::size_t>(button)].name; }
std::string_view PadButtonLabel(PadButton button) { return padNames[static_cast<std::size_t>(button)].label; }

bool Bindings::Bindable(Key key) {
  switch (key) {
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::Tab:
    case Key::Enter:
    case Key::Escape:
    case Key::Count: return false;
    default: return true;
  }
}

bool Bindings::Bindable(PadButton button) {
  switch (button) {
    case PadButton::DpadLeft:
    case PadButton::DpadRight:
    case PadButton::DpadUp:
    case PadButton::DpadDown:
    case PadButton::Count: return false;
    default: return true;
  }
}

bool Bindings::Assign(KeySlot slot, Key key) {
  if (slot < 0 || slot >= keySlotCount || !Bindable(key)) return false;
  return AssignSwapping(keys, static_cast<std::size_t>(slot), key);
}

bool Bindings::Assign(PadSlot slot, PadButton button) {
  if (slot < 0 || slot >= padSlotCount || !Bindable(button)) return false;
  return AssignSwapping(pad, static_cast<std::size_t>(slot), button);
}

bool Bindings::Valid() const {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!Bindable(keys[i])) return false;
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      if (keys[i] == keys[j]) return false;
  }
  for (std::size_t i = 0; i < pad.size(); ++i) {
    if (!Bindable(pad[i])) return false;
    for (std::size_t j = i + 1; j < pad.size(); ++j)
      if (pad[i] == pad[j]) return false;
  }
  return true;
}

void Input::TypeText(std::string_view utf8) {
  inputSinceLastFrame = true;
  // A paste is a few characters; a clipboard holding a book is cut short.
  constexpr std::size_t mostPerFrame = 256;
  // The limit covers everything gathered since the last frame: with 250 bytes waiting, only 6 more
  // are taken.
  typing.append(utf8.substr(0, mostPerFrame - std::min(mostPerFrame, typing.size())));
}

void Input::SetKey(Key key, bool pressed, bool shift) {
  inputSinceLastFrame = true;
  // Space, A, D, P and R are named one by one since they stand before B in the enum; the other
  // letters and the digits form one run from B to Digit9.
  const bool typingKey = key == Key::Space || key == Key::A || key == Key::D || key == Key::P || key == Key::R ||
                         (key >= Key::B && key <= Key::Digit9);
  // Only the press is dropped: the release of a key held since before typing began must still get
  // through, or the key would go on steering.
  if (textWanted && typingKey && pressed) return;
  auto index = static_cast<std::size_t>(key);
  bool wasDown = keys.test(index);
  keys.set(index, pressed);
  // A press may be reported again while the key is already down; only the change from up to down
  // asks for an action.
  if (!pressed || wasDown) return;
  if (!keyRequested) keyRequested = key;
  auto ask = [this](Action a) { requested.set(static_cast<std::size_t>(a)); };
  const auto& bound = bindings.keys;
  if (key == bound[Bindings::ConfirmKey]) ask(Action::Confirm);
  if (key == bound[Bindings::ReplayKey]) ask(Action::Replay);
  if (key == bound[Bindings::PauseKey]) ask(Action::Pause);
  // The fixed keys come on top of the bound ones. Requests are bits, so asking twice for the same
  // action adds nothing.
  switch (key) {
    case Key::Escape: RequestBack(); break;
    case Key::Enter: ask(Action::Confirm); break;
    case Key::Tab: ask(shift ? Action::FocusPrevious : Action::FocusNext); break;
    // Arrows walk the menus' focus too; in flight they steer instead.
    case Key::Down:
    case Key::Right: ask(Action::FocusNext); break;
    case Key::Up:
    case Key::Left: ask(Action::FocusPrevious); break;
    default: break;
  }
}

void Input::SetPadButton(PadButton button, bool pressed) {
  inputSinceLastFrame = true;
  auto index = static_cast<std::size_t>(button);
  bool wasDown = pad.test(index);
  pad.set(index, pressed);
  if (!pressed || wasDown) return;
  if (!padRequested) padRequested = button;
  auto ask = [this](Action a) { requested.set(static_cast<std::size_t>(a)); };
  const auto& bound = bindings.pad;
  if (button == bound[Bindings::ConfirmPad]) ask(Action::Confirm);
  if (button == bound[Bindings::BackPad]) RequestBack();
  if (button == bound[Bindings::PausePad]) ask(Action::Pause);
  switch (button) {
    case PadButton::DpadDown:
    case PadButton::DpadRight: ask(Action::FocusNext); break;
    case PadButton::DpadUp:
    case PadButton::DpadLeft: ask(Action::FocusPrevious); break;
    default: break;
  }
}

void Input::SetPadStick(glm::vec2 value) {
  stick = glm::clamp(value, glm::vec2(-1.0f), glm::vec2(1.0f));
  // Slight drift of a resting stick does not count as player input.
  if (glm::length(stick) > 0.3f) inputSinceLastFrame = true;
}

// Actions already requested stay pending, and the pointer is left as it was.
void Input::ReleaseAll() {
  keys.reset();
  pad.reset();
  stick = glm::vec2(0.0f);
}

float Input::Turn() const {
  if (applied) return appliedTurn;
  auto keyHeld = [this](Key k) { return keys.test(static_cast<std::size_t>(k)); };
  auto padHeld = [this](PadButton b) { return pad.test(static_cast<std::size_t>(b)); };
  bool left = keyHeld(Key::Left) || keyHeld(bindings.keys[Bindings::TurnLeftKey]) || padHeld(PadButton::DpadLeft) ||
              padHeld(bindings.pad[Bindings::TurnLeftPad]);
  bool right = keyHeld(Key::Right) || keyHeld(bindings.keys[Bindings::TurnRightKey]) ||
               padHeld(PadButton::DpadRight) || padHeld(bindings.pad[Bindings::TurnRightPad]);
  return static_cast<float>(left) - static_cast<float>(right);
}

std::optional<glm::vec2> Input::StickDirection() const {
  if (applied) return appliedStick;
  float length = glm::length(stick);
  if (length < stickDeadZone) return std::nullopt;
  // Only the direction is kept: (0.3, 0.4) has length 0.5 and gives (0.6, 0.8). The dead zone has
  // already turned away a zero length, so this cannot divide by zero.
  return stick / length;
}

void Input::SetPointer(bool pressed, glm::vec2 screenPosition) {
  position = screenPosition;
  reportedPosition = screenPosition;
  if (pressed && !pressedNow) pressedSinceLastFrame = true;
  if (!pressed && pressedNow) releasedSinceLastFrame = true;
  pressedNow = pressed;
}

void Input::BeginFrame() {
  // The sample moved the position; go back to where the backend last put the pointer.
  if (applied) position = reportedPosition;
  applied = false;
  // A press and release between two frames still counts as a tap: it shows
  // as down and up in the same frame.
  down = pressedSinceLastFrame || (pressedNow && !pressedLastFrame);
  up = releasedSinceLastFrame || (!pressedNow && pressedLastFrame);
  // A tap that fell wholly between two frames has pressedNow false, yet reads as held in the frame
  // that shows it as down.
  held = pressedNow || down;
  pressedLastFrame = pressedNow;
  pressedSinceLastFrame = false;
  releasedSinceLastFrame = false;
  back = backRequested;
  backRequested = false;
  actions = requested;
  requested.reset();
  focusLost = focusLostRequested;
  focusLostRequested = false;
  keyDown = keyRequested;
  padDown = padRequested;
  keyRequested.reset();
  padRequested.reset();
  // The swap hands over the gathered text, and the clear empties last frame's string for reuse.
  typed.swap(typing);
  typing.clear();
  erases = erasesRequested;
  erasesRequested = 0;
  dropped = std::move(droppedRequested);
  // A moved-from optional still holds a value, so without the reset a drop would show again in the
  // next frame.
  droppedRequested.reset();
  // Worked out from the live pointer before a sample is applied to this frame, so a replayed press
  // does not count as player input.
  anyInput = inputSinceLastFrame || held || up || reportedPosition != lastFramePosition || dropped.has_value();
  inputSinceLastFrame = false;
  lastFramePosition = reportedPosition;
}

// Held keys and the stick are left alone, so Turn still reads a key that stays down.
void Input::ConsumeAll() {
  actions.reset();
  back = false;
  keyDown.reset();
  padDown.reset();
  ConsumePointer();
}

// Reads through Turn and StickDirection, so a sample taken after Apply returns the applied values.
InputSample Input::Sample() const {
  InputSample sample{.down = down, .held = held, .up = up, .position = position, .turn = Turn()};
  if (auto direction = StickDirection()) {
    sample.hasStick = true;
    sample.stick = *direction;
  }
  return sample;
}

// Belongs after BeginFrame, which drops an applied sample and works out the pointer's edges
// afresh.
void Input::Apply(const InputSample& sample) {
  down = sample.down;
  held = sample.held;
  up = sample.up;
  position = sample.position;
  applied = true;
  appliedTurn = sample.turn;
  appliedStick = sample.hasStick ? std::optional<glm::vec2>(sample.stick) : std::nullopt;
}

void Input::ConsumePointer() {
  down = false;
  held = false;
  up = false;
}

}  // namespace engine
