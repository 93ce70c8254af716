#pragma once
// The game's look for its screens, as building blocks for scene data: the
// colours, the panels, labels, pictures and buttons every screen is made
// of, so all screens read alike. Sizes and positions are logical pixels on
// the 720x1280 portrait screen; anchors are fractions of the parent
// (0,0 bottom-left, 1,1 top-right). Every block carries a UiRect.

#include <string>

#include <glm/glm.hpp>

#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextureImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/Slider.h"

namespace scenes::kit {

// Colours of the menus, picked to sit on the panels' deep navy and to
// match the warm orange of the main buttons.
namespace colors {
inline constexpr engine::Color ink{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color muted{0.72f, 0.79f, 0.95f, 1.0f};
inline constexpr engine::Color gold{1.0f, 0.83f, 0.25f, 1.0f};
inline constexpr engine::Color good{0.45f, 0.92f, 0.6f, 1.0f};
inline constexpr engine::Color bad{1.0f, 0.45f, 0.42f, 1.0f};
inline constexpr engine::Color onButton{0.36f, 0.16f, 0.02f, 1.0f};  // dark brown on the orange pill
// Deep navy on the light blue pill: white there read at under 2:1.
inline constexpr engine::Color onSecondary{0.03f, 0.08f, 0.22f, 1.0f};
inline constexpr engine::Color veil{0.03f, 0.05f, 0.14f, 0.62f};
// Behind a dialog: dark enough that nothing of the screen under it reads.
inline constexpr engine::Color dialogVeil{0.03f, 0.05f, 0.14f, 0.95f};
// A whole screen over another (the hangar over the main menu): nothing of
// the one below shows.
inline constexpr engine::Color screenVeil{0.03f, 0.05f, 0.14f, 1.0f};
}  // namespace colors

// A bare element: an object under `parent` with a UiRect that fills
// the parent (change it through Rect()).
engine::GameObject& Element(engine::World& world, const std::string& name, engine::GameObject& parent);
engine::ui::UiRect& Rect(engine::GameObject& object);

// A full-screen (or full-parent) rectangle of one colour that also takes
// every press under it: what makes a panel cover the screen below.
engine::ui::Image& Veil(engine::World& world, engine::GameObject& parent, engine::Color color = colors::veil);

// The dark rounded panel (art/panel.svg), or the smaller one for dialogs.
// Its body is opaque: nothing behind a panel shows through it.
engine::ui::Image& Panel(engine::World& world, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                         glm::vec2 position, glm::vec2 size, bool small = false);

// A dark pill behind a figure (the coin balance).
engine::ui::Image& Pill(engine::World& world, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                        glm::vec2 position, glm::vec2 size);

// A picture that keeps its aspect inside its box.
engine::ui::Image& Picture(engine::World& world, const std::string& name, engine::GameObject& parent,
                           const std::string& sprite, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);

// A tiling texture filling its parent, `tile` pixels per repeat.
engine::ui::TextureImage& Backdrop(engine::World& world, engine::GameObject& parent, float tile = 512.0f);

struct LabelStyle {
  int size = 40;
  bool bold = true;
  engine::Color color = colors::ink;
  engine::Text::Align align = engine::Text::Align::Center;
  bool shadow = true;
};
engine::Text& Label(engine::World& world, const std::string& name, engine::GameObject& parent, const std::string& text,
                    glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const LabelStyle& style = {});

// The orange pill button for the main action, the blue one for others:
// a caption with an optional icon on its left.
engine::Button& MainButton(engine::World& world, const std::string& name, engine::GameObject& parent,
                           const std::string& caption, const std::string& icon, glm::vec2 anchor, glm::vec2 position,
                           glm::vec2 size);
engine::Button& SecondaryButton(engine::World& world, const std::string& name, engine::GameObject& parent,
                                const std::string& caption, const std::string& icon, glm::vec2 anchor,
                                glm::vec2 position, glm::vec2 size);
// A round blue button with a white icon, and optionally a small caption
// under it (HOME). The caption is part of the button: a tap on it, or in
// the gap between it and the icon, is a tap on the button.
engine::Button& RoundButton(engine::World& world, const std::string& name, engine::GameObject& parent,
                            const std::string& icon, glm::vec2 anchor, glm::vec2 position, float diameter,
                            const std::string& caption = "");

// A bar that shows a value between the slider's bounds: the dark groove,
// and the green fill stretched from its left end to the value. It shows and
// takes no presses.
engine::ui::Slider& Bar(engine::World& world, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                        glm::vec2 position, glm::vec2 size);

// The red new-item dot, pinned to the top-right corner of `parent`; hidden
// until a screen shows it.
engine::GameObject& Badge(engine::World& world, engine::GameObject& parent);

// Binds a button to an operation of a scene component by the operation's
// name, so tools (the headless driver's `press`) find it by that name. The
// component is held by reference: gone, the tap is refused and logged.
template <class T>
void Bind(engine::Button& button, T& target, void (T::*operation)(), const char* name) {
  button.AddListener([ref = engine::Ref<T>(&target), operation] { (ref.operator->()->*operation)(); }, name);
}

}  // namespace scenes::kit
