/*
 * Builds the user interface pieces the screens are made of: panels, pills, pictures, labels,
 * buttons, bars and badges. Each starts as a child element stretched over its parent, which most
 * builders then pin to an anchor with a fixed size before adding the graphic and, for controls,
 * the component that works it. Sizes inside a piece are fractions of its height or diameter, so
 * one recipe serves large and small versions.
 */
#include "scenes/UiKit.h"

#include <algorithm>

#include "engine/AnimationCurve.h"
#include "framework/CurveTween2.h"

namespace scenes::kit {
namespace {

// The border and slice figures below are in pixels of these pictures, 120 high for the pill
// buttons and 24 for the slider art, so a picture of another size needs new figures.
constexpr const char* panelArt = "art/panel.svg";
constexpr const char* smallPanelArt = "art/panel_small.svg";
constexpr const char* mainButtonArt = "art/button.svg";
constexpr const char* secondaryButtonArt = "art/button_secondary.svg";
constexpr const char* roundButtonArt = "art/button_round.svg";
constexpr const char* pillArt = "art/slider_track.svg";
constexpr const char* badgeArt = "art/badge.svg";
constexpr const char* barFillArt = "art/slider_fill.svg";

// The pill buttons are 400x120 with round ends: sliced at the ends only,
// drawn at the button's height so the ends stay round.
engine::Button& PillButton(engine::World& world, const std::string& name, engine::GameObject& parent,
                           const std::string& art, const std::string& caption, const std::string& icon,
                           engine::Color captionColor, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  engine::GameObject& object = Element(world, name, parent);
  Rect(object).At(anchor, position, size);
  auto& face = object.AddComponent<engine::ui::Image>();
  face.sprite = {art};
  face.border = {60.0f, 0.0f, 60.0f, 0.0f};
  // Scales the 60-pixel ends with the height: a button 60 high gets 0.5, so each end is 30 wide,
  // half the height, and stays round.
  face.sliceScale = size.y / 120.0f;
  auto& button = object.AddComponent<engine::Button>();
  button.targetGraphic = &face;
  // The pill's lip takes the bottom tenth; icon and caption sit on the face
  // above it. The icon stands at the left end, the caption is centred in
  // what is left of the face.
  float h = size.y;
  float lift = h * 0.04f;
  // Room kept free on either side of the caption, a full height on the left when an icon stands
  // there. Without an icon both sides are equal and the caption is centred on the button.
  float left = icon.empty() ? h * 0.35f : h * 1.0f;
  float right = h * 0.35f;
  if (!icon.empty()) {
    auto& picture = Picture(world, name + "Icon", object, icon, {0.0f, 0.5f}, {h * 0.32f, lift}, glm::vec2(h * 0.5f));
    picture.color = captionColor;
  }
  LabelStyle style;
  // The cast drops the fraction: a height of 90 gives 32.4, so size 32.
  style.size = static_cast<int>(h * 0.36f);
  style.color = captionColor;
  style.shadow = false;
  // The shift is half the difference of the two margins. At height 100 with an icon they are 100
  // and 35, so the caption moves 32.5 right and is 135 narrower than the button. The button must
  // therefore be wider than 1.35 times its height with an icon, or 0.7 times without, for any
  // caption width to remain.
  Label(world, name + "Caption", object, caption, {0.5f, 0.5f}, {(left - right) * 0.5f, lift},
        {size.x - left - right, h * 0.6f}, style);
  return button;
}

}  // namespace

// Stretching is only the starting state: callers that want a fixed place override it with At,
// while the veil, the backdrop and a bar's fill keep it. Siblings draw in the order they are
// created, so a later element covers an earlier one.
engine::GameObject& Element(engine::World& world, const std::string& name, engine::GameObject& parent) {
  engine::GameObject& object = world.CreateObject(name, &parent.transform());
  object.AddComponent<engine::ui::UiRect>().Stretch();
  return object;
}

engine::ui::UiRect& Rect(engine::GameObject& object) {
  auto* rt = object.GetComponent<engine::ui::UiRect>();
  // An object not made by Element may have no rectangle yet, so one is added rather than handing
  // back null.
  if (!rt) rt = &object.AddComponent<engine::ui::UiRect>();
  return *rt;
}

engine::ui::Image& Veil(engine::World& world, engine::GameObject& parent, engine::Color color) {
  // The veil stays stretched over the whole parent. It must be created before whatever should show
  // on top of it.
  auto& veil = Element(world, "Veil", parent).AddComponent<engine::ui::Image>();
  veil.color = color;
  return veil;
}

engine::ui::Image& Panel(engine::World& world, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                         glm::vec2 position, glm::vec2 size, bool small) {
  engine::GameObject& object = Element(world, name, parent);
  Rect(object).At(anchor, position, size);
  auto& image = object.AddComponent<engine::ui::Image>();
  image.sprite = {small ? smallPanelArt : panelArt};
  // Both panel pictures share this border, so their corners and frame have to fit within 56 pixels
  // of each edge to escape the stretching.
  image.border = {56.0f, 56.0f, 56.0f, 56.0f};
  return image;
}

engine::ui::Image& Pill(engine::World& world, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                        glm::vec2 position, glm::vec2 size) {
  engine::GameObject& object = Element(world, name, parent);
  Rect(object).At(anchor, position, size);
  auto& image = object.AddComponent<engine::ui::Image>();
  image.sprite = {pillArt};
  image.border = {12.0f, 12.0f, 12.0f, 12.0f};
  // The borders of 12 above and below add up to the art's full height of 24. Scaled by the height,
  // they always meet in the middle: a pill 48 high gets a scale of 2 and ends 24 wide.
  image.sliceScale = size.y / 24.0f;
  return image;
}

engine::ui::Image& Picture(engine::World& world, const std::string& name, engine::GameObject& parent,
                           const std::string& sprite, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  engine::GameObject& object = Element(world, name, parent);
  Rect(object).At(anchor, position, size);
  auto& image = object.AddComponent<engine::ui::Image>();
  image.sprite = {sprite};
  image.preserveAspect = true;
  // Pictures let presses through, so an icon lying on a button does not keep them from the
  // button's face. Label does the same.
  image.raycastTarget = false;
  return image;
}

engine::ui::TextureImage& Backdrop(engine::World& world, engine::GameObject& parent, float tile) {
  auto& raw = Element(world, "Backdrop", parent).AddComponent<engine::ui::TextureImage>();
  // The width and height count repeats of the tile over a 720x1280 screen: a tile of 512 repeats
  // about 1.41 times across and 2.5 times down. The tile size must not be zero. The texture itself
  // is left for the caller to set.
  raw.uvRect = {0.0f, 0.0f, 720.0f / tile, 1280.0f / tile};
  return raw;
}

engine::Text& Label(engine::World& world, const std::string& name, engine::GameObject& parent, const std::string& text,
                    glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const LabelStyle& style) {
  engine::GameObject& object = Element(world, name, parent);
  Rect(object).At(anchor, position, size);
  auto& label = object.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = style.size;
  label.bold = style.bold;
  label.color = style.color;
  label.align = style.align;
  label.shadow = style.shadow;
  label.raycastTarget = false;
  return label;
}

engine::Button& MainButton(engine::World& world, const std::string& name, engine::GameObject& parent,
                           const std::string& caption, const std::string& icon, glm::vec2 anchor, glm::vec2 position,
                           glm::vec2 size) {
  return PillButton(world, name, parent, mainButtonArt, caption, icon, colors::onButton, anchor, position, size);
}

engine::Button& SecondaryButton(engine::World& world, const std::string& name, engine::GameObject& parent,
                                const std::string& caption, const std::string& icon, glm::vec2 anchor,
                                glm::vec2 position, glm::vec2 size) {
  return PillButton(world, name, parent, secondaryButtonArt, caption, icon, colors::onSecondary, anchor, position, size);
}

engine::Button& RoundButton(engine::World& world, const std::string& name, engine::GameObject& parent,
                            const std::string& icon, glm::vec2 anchor, glm::vec2 position, float diameter,
                            const std::string& caption) {
  engine::GameObject& object = Element(world, name, parent);
  Rect(object).At(anchor, position, {diameter, diameter});
  auto& face = object.AddComponent<engine::ui::Image>();
  face.sprite = {roundButtonArt};
  face.preserveAspect = true;
  auto& button = object.AddComponent<engine::Button>();
  button.targetGraphic = &face;
  // The icon is raised by 3 percent of the diameter: on a face of 100 it is 52 across and sits 3
  // above the middle.
  Picture(world, name + "Icon", object, icon, {0.5f, 0.5f}, {0.0f, diameter * 0.03f}, glm::vec2(diameter * 0.52f));
  if (caption.empty()) return button;

  // The caption hangs under the face. An invisible area from the face's top
  // to the caption's foot, as wide as the wider of the two, takes the
  // presses there for the button.
  constexpr float captionHeight = 30.0f;
  constexpr float captionWidth = 120.0f;
  constexpr float captionDrop = 34.0f;  // from the face's foot to the caption's middle
  const LabelStyle small{.size = 20, .color = colors::muted, .shadow = false};
  Label(world, "Caption", object, caption, {0.5f, 0.0f}, {0.0f, -captionDrop}, {captionWidth, captionHeight}, small);
  engine::GameObject& area = Element(world, name + "HitArea", object);
  // Hung from the middle of the face's top edge, the area grows downwards only. For a diameter of
  // 100 it is 120 wide and 149 high: the face, the 34 down to the caption's middle and half the
  // caption's 30.
  Rect(area).Pivot({0.5f, 1.0f}).At({0.5f, 1.0f}, {0.0f, 0.0f},
                                    {std::max(diameter, captionWidth), diameter + captionDrop + captionHeight * 0.5f});
  area.AddComponent<engine::ui::Image>().color = engine::Color::Clear();
  return button;
}

engine::ui::Slider& Bar(engine::World& world, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                        glm::vec2 position, glm::vec2 size) {
  // Groove and fill are 400x24 pills, sliced at their round ends.
  auto& track = Pill(world, name, parent, anchor, position, size);
  // Neither the groove nor the fill takes presses, so the bar shows a value without catching
  // input.
  track.raycastTarget = false;
  engine::GameObject& object = track.gameObject();
  auto& fill = Element(world, name + "Fill", object).AddComponent<engine::ui::Image>();
  fill.sprite = {barFillArt};
  fill.border = {12.0f, 12.0f, 12.0f, 12.0f};
  fill.sliceScale = size.y / 24.0f;
  fill.raycastTarget = false;
  auto& slider = object.AddComponent<engine::ui::Slider>();
  // The slider sits on the groove's object and works the fill through this rectangle, so the fill
  // has to exist first.
  slider.fillRect = &Rect(fill.gameObject());
  return slider;
}

engine::GameObject& Badge(engine::World& world, engine::GameObject& parent) {
  auto& badge = Picture(world, "Badge", parent, badgeArt, {1.0f, 1.0f}, {0.0f, 0.0f}, {44.0f, 44.0f});
  // The pivot lies on the parent's top right corner, so of the badge's 44 units about 13 stick out
  // past each edge and 31 overlap the parent.
  Rect(badge.gameObject()).Pivot({0.7f, 0.7f});
  // A new-plane badge pulses gently while it is shown, so it catches the eye.
  auto& pulse = badge.gameObject().AddComponent<framework::CurveTween2>();
  pulse.scope = framework::CurveTween2::Scope::Scale;
  pulse.startPoint.valAbsolute = {1.0f, 1.0f, 1.0f};
  pulse.endPoint.valAbsolute = {1.18f, 1.18f, 1.0f};
  // The curve rises to 1 halfway and returns to 0, so the scale goes from 1 to 1.18 at 0.4 seconds
  // and back by 0.8. Ending where it began, it loops without a jump.
  pulse.xCurve = engine::AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
  pulse.yCurve = pulse.xCurve;
  pulse.zCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f);
  pulse.duration = 0.8f;
  pulse.loop = true;
  // Badges start hidden; the caller keeps the returned object and activates it when there is
  // something to show.
  badge.gameObject().SetActive(false);
  return badge.gameObject();
}

}  // namespace scenes::kit
