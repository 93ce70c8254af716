#pragma once
// Pause, on a desktop: Escape, P or the pad's Start during a flight opens the
// pause panel, and so does the window losing focus or being minimised. While
// it is up, game time stands still (nothing moves, nothing spawns, no
// routine or timed call comes due), so steering turns nothing either, and
// the panel's veil keeps presses from the game below.
//
// Resume (or Escape, P, Start again) closes the panel and lets time run.
// Home ends the flight as a crash would end it for the menus, but with no
// result screen, no reward and no best score: back to the main menu.
//
// It sits on the canvas object, so it hears the keys while the panel is
// hidden; its hook runs after BackKey's, which answers Escape first when a
// back button is up.

#include "engine/Object.h"
#include "engine/Text.h"

namespace menus {

class PauseManager final : public engine::Component {
 public:
  // Wired by the scene: the pause panel.
  engine::Ref<engine::GameObject> pausePanel;
  // The line naming the keys that resume, and the settings in force.
  engine::Ref<engine::Text> hintText;
  engine::Ref<engine::Text> settingsText;

  void OnCreate() override;

  bool IsPaused() const { return paused; }
  // A flight is on: the plane is out and steering acts.
  bool InFlight() const;

  void Pause();
  // Button handlers of the pause panel.
  void OnResumeBtnClicked();
  void OnHomeBtnClicked();

 private:
  void HandleKeys();
  bool paused = false;
};

}  // namespace menus
