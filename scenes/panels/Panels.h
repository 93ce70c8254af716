#pragma once
// The screens, one builder each, and the few blocks they share. The menus'
// scene data (scenes/MenuPanels.cpp) calls the builders in drawing order:
// later screens cover earlier ones.

#include <glm/glm.hpp>

#include "engine/Text.h"
#include "engine/World.h"
#include "scenes/SceneParts.h"

namespace menus {
class GameOverAndCompleteZone;
class WatchController;
class SettingsManager;
}  // namespace menus

namespace scenes::panels {

inline constexpr glm::vec2 top{0.5f, 1.0f};
inline constexpr glm::vec2 bottom{0.5f, 0.0f};
inline constexpr glm::vec2 middle{0.5f, 0.5f};
inline constexpr glm::vec2 topLeft{0.0f, 1.0f};
inline constexpr glm::vec2 topRight{1.0f, 1.0f};

// A screen: a full-screen element of the canvas, hidden at first.
engine::GameObject& Screen(engine::World& world, const char* name, engine::GameObject& canvas);

// A coin figure: the coin icon, then the number, on a dark pill.
engine::Text& CoinFigure(engine::World& world, engine::GameObject& parent, const char* name, glm::vec2 anchor,
                         glm::vec2 position, glm::vec2 size, int fontSize);

// The in-flight displays: score or goal at the top, the coin balance at the
// top right. They catch no presses, so steering works through them.
void BuildHud(engine::World& world, engine::GameObject& canvas, MenuObjects& out);
void BuildMainMenu(engine::World& world, engine::GameObject& canvas, MenuObjects& out);
// The hangar, over the main menu, with its unlock pop-up.
void BuildHangar(engine::World& world, engine::GameObject& canvas, MenuObjects& out);
void BuildChallenges(engine::World& world, engine::GameObject& canvas, MenuObjects& out);
// The flights panel: a code to fly, and the kept best flights to watch.
void BuildFlights(engine::World& world, engine::GameObject& canvas, MenuObjects& out);
void BuildResult(engine::World& world, engine::GameObject& canvas, MenuObjects& out,
                 menus::GameOverAndCompleteZone*& zoneOut);
// The bar over a replay watched from the result screen, and its controller
// on the canvas (hidden until WATCH is pressed).
menus::WatchController& BuildWatch(engine::World& world, engine::GameObject& canvas);
// The settings dialog: the result screen's, but it sits over every screen,
// since the main menu opens it too.
void BuildSettings(engine::World& world, engine::GameObject& canvas, menus::GameOverAndCompleteManager& manager,
                   menus::GameOverAndCompleteZone& zone, menus::SettingsManager& settings);
// The notice that progress can't be saved, over everything, while it cannot.
void BuildSaveNotice(engine::World& world, engine::GameObject& canvas);

// The pause panel, under the settings dialog it opens, and its controller
// on the canvas.
void BuildPause(engine::World& world, engine::GameObject& canvas, menus::GameOverAndCompleteManager& settings);

}  // namespace scenes::panels
