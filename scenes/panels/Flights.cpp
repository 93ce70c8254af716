// The flights panel over the main menu: the field for a flight code with
// Paste, Clear and Fly, a line that says what happened, and a row for the
// best flight kept in free play and each challenge.

#include "menus/FlightsManager.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using namespace kit;

void BuildFlights(World& world, GameObject& canvas, MenuObjects&) {
  GameObject& screen = Screen(world, "Flights", canvas);
  auto& manager = screen.AddComponent<menus::FlightsManager>();

  // Opaque: the main menu's bright title and buttons showing through would
  // read as part of this panel.
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 1.0f});
  Bind(RoundButton(world, "BackButton", screen, "art/icon_back.svg", topLeft, {28.0f, -36.0f}, 96.0f), manager,
       &menus::FlightsManager::OnBackBtnClicked, "OnBackBtnClicked");
  const LabelStyle title{.size = 64, .color = colors::gold};
  Label(world, "Title", screen, "FLIGHTS", top, {0.0f, -48.0f}, {440.0f, 90.0f}, title);

  const LabelStyle heading{.size = 34, .color = colors::gold};
  Label(world, "CodeHeading", screen, "FLY A CODE", top, {0.0f, -170.0f}, {640.0f, 56.0f}, heading);
  // The field: a dark box with what was typed, a caret after it.
  auto& field = Panel(world, "CodeField", screen, top, {0.0f, -240.0f}, {640.0f, 100.0f}, true);
  field.raycastTarget = false;
  const LabelStyle typed{.size = 44, .color = {1.0f, 1.0f, 1.0f, 1.0f}, .shadow = false};
  manager.codeText = &Label(world, "Code", field.gameObject(), "", middle, {0.0f, 0.0f}, {620.0f, 80.0f}, typed);
  manager.codeText->raycastTarget = false;

  Bind(SecondaryButton(world, "PasteButton", screen, "PASTE", "", top, {-225.0f, -380.0f}, {190.0f, 96.0f}),
       manager, &menus::FlightsManager::OnPasteCodeBtnClicked, "OnPasteCodeBtnClicked");
  Bind(SecondaryButton(world, "ClearButton", screen, "CLEAR", "", top, {-20.0f, -380.0f}, {190.0f, 96.0f}),
       manager, &menus::FlightsManager::OnClearCodeBtnClicked, "OnClearCodeBtnClicked");
  Bind(MainButton(world, "FlyButton", screen, "FLY", "art/icon_play.svg", top, {205.0f, -380.0f}, {230.0f, 100.0f}),
       manager, &menus::FlightsManager::OnFlyCodeBtnClicked, "OnFlyCodeBtnClicked");

  // What happened, on a pill of its own so it reads on every sky.
  auto& said = Pill(world, "MessagePill", screen, top, {0.0f, -490.0f}, {680.0f, 96.0f});
  said.raycastTarget = false;
  const LabelStyle words{.size = 24, .bold = false, .color = {0.95f, 0.97f, 1.0f, 1.0f}, .shadow = false};
  manager.messageText = &Label(world, "Message", said.gameObject(), "", middle, {0.0f, 0.0f}, {660.0f, 88.0f}, words);
  manager.messageText->raycastTarget = false;

  Label(world, "KeptHeading", screen, "YOUR BEST FLIGHTS", top, {0.0f, -610.0f}, {640.0f, 56.0f}, heading);
  for (std::size_t i = 0; i < menus::FlightsManager::keptCount; ++i) {
    auto& row = SecondaryButton(world, "KeptButton", screen, "", "art/icon_replay.svg", top,
                                {0.0f, -700.0f - 112.0f * static_cast<float>(i)}, {640.0f, 100.0f});
    row.AddListener(
        [ref = engine::Ref<menus::FlightsManager>(&manager), i] {
          if (auto* panel = ref.get()) panel->OnWatchKept(i);
        },
        "OnWatchKeptBtnClicked");
    manager.keptTexts[i] = row.gameObject().GetComponentInChildren<engine::Text>(true);
  }
}

}  // namespace scenes::panels
