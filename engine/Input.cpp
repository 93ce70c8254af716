#include "engine/Input.h"

#include <array>
#include <utility>

namespace engine {
namespace {

constexpr float stickDeadZone = 0.35f;

constexpr std::array<std::pair<std::string_view, Key>, 12> keyNames{{{"left", Key::Left},
                                                                     {"right", Key::Right},
                                                                     {"up", Key::Up},
                                                                     {"down", Key::Down},
                                                                     {"a", Key::A},
                                                                     {"d", Key::D},
                                                                     {"tab", Key::Tab},
                                                                     {"enter", Key::Enter},
                                                                     {"space", Key::Space},
                                                                     {"escape", Key::Escape},
                                                                     {"p", Key::P},
                                                                     {"r", Key::R}}};
constexpr std::array<std::pair<std::string_view, PadButton>, 7> padNames{{{"a", PadButton::A},
                                                                          {"b", PadButton::B},
                                                                          {"start", PadButton::Start},
                                                                          {"left", PadButton::DpadLeft},
                                                                          {"right", PadButton::DpadRight},
                                                                          {"up", PadButton::DpadUp},
                                                                          {"down", PadButton::DpadDown}}};

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  for (const auto& [n, key] : keyNames)
    if (n == name) return key;
  return std::nullopt;
}

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  for (const auto& [n, button] : padNames)
    if (n == name) return button;
  return std::nullopt;
}

void Input::SetKey(Key key, bool pressed, bool shift) {
  auto index = static_cast<std::size_t>(key);
  bool wasDown = keys.test(index);
  keys.set(index, pressed);
  if (!pressed || wasDown) return;
  auto ask = [this](Action a) { requested.set(static_cast<std::size_t>(a)); };
  switch (key) {
    case Key::Escape: RequestBack(); break;
    case Key::Enter:
    case Key::Space: ask(Action::Confirm); break;
    case Key::R: ask(Action::Replay); break;
    case Key::P: ask(Action::Pause); break;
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
  auto index = static_cast<std::size_t>(button);
  bool wasDown = pad.test(index);
  pad.set(index, pressed);
  if (!pressed || wasDown) return;
  auto ask = [this](Action a) { requested.set(static_cast<std::size_t>(a)); };
  switch (button) {
    case PadButton::A: ask(Action::Confirm); break;
    case PadButton::B: RequestBack(); break;
    case PadButton::Start: ask(Action::Pause); break;
    case PadButton::DpadDown:
    case PadButton::DpadRight: ask(Action::FocusNext); break;
    case PadButton::DpadUp:
    case PadButton::DpadLeft: ask(Action::FocusPrevious); break;
    default: break;
  }
}

void Input::SetPadStick(glm::vec2 value) { stick = glm::clamp(value, glm::vec2(-1.0f), glm::vec2(1.0f)); }

void Input::ReleaseAll() {
  keys.reset();
  pad.reset();
  stick = glm::vec2(0.0f);
}

float Input::Turn() const {
  if (applied) return appliedTurn;
  auto keyHeld = [this](Key k) { return keys.test(static_cast<std::size_t>(k)); };
  auto padHeld = [this](PadButton b) { return pad.test(static_cast<std::size_t>(b)); };
  bool left = keyHeld(Key::Left) || keyHeld(Key::A) || padHeld(PadButton::DpadLeft);
  bool right = keyHeld(Key::Right) || keyHeld(Key::D) || padHeld(PadButton::DpadRight);
  return static_cast<float>(left) - static_cast<float>(right);
}

std::optional<glm::vec2> Input::StickDirection() const {
  if (applied) return appliedStick;
  float length = glm::length(stick);
  if (length < stickDeadZone) return std::nullopt;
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
  if (applied) position = reportedPosition;
  applied = false;
  // A press and release between two frames still counts as a tap: it shows
  // as down and up in the same frame.
  down = pressedSinceLastFrame || (pressedNow && !pressedLastFrame);
  up = releasedSinceLastFrame || (!pressedNow && pressedLastFrame);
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
}

InputSample Input::Sample() const {
  InputSample sample{.down = down, .held = held, .up = up, .position = position, .turn = Turn()};
  if (auto direction = StickDirection()) {
    sample.hasStick = true;
    sample.stick = *direction;
  }
  return sample;
}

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
