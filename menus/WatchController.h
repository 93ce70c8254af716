#pragma once
// WATCH on the result screen: the flight just flown, flown again in the
// game's own world from its record. The record's sky is requested and its
// inputs are fed in place of the player's; the frames run at the record's
// own frame times (two a tick at double speed), so the replay ends as the
// flight did. While it plays the store is in a scratch run: the replay's
// coins, best scores, goals and levels are forgotten when it ends, and the
// last flight's record stays the one it replayed. A bar over the flight
// says REPLAY and has Pause/Resume, 2x and Leave; its end, or Leave, goes
// back to the flight's result screen.
//
// A record can also be watched from the main menu (a kept best flight, a
// file dropped on the window, a link): its end, or Leave, goes back to the
// main menu. Attract mode is the same replay played behind the main menu
// itself, with no bar and no sound; the menu stays up over it, and the
// first input of any kind stops it.

#include <functional>
#include <optional>
#include <string>

#include "config/GameConstants.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "session/FlightRecord.h"

namespace menus {

class WatchController final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> barObj;
  engine::Ref<engine::Text> pauseText;
  engine::Ref<engine::Text> speedText;

  void OnFrame() override;
  void OnHidden() override;

  // From the result screen: starts the replay of the last flight, if any.
  void OnWatchBtnClicked();
  void OnWatchPauseBtnClicked();
  void OnWatchSpeedBtnClicked();
  // Ends the replay and goes back to the result screen.
  void OnWatchLeaveBtnClicked();

  enum class From { Result, Menu, Attract };
  // Watches `played` (copied): from the result screen, from the main menu,
  // or behind it. `then` runs once a replay from the menu has ended or been
  // left (not when the game left it for another screen).
  void Watch(const session::FlightRecord& played, From from, std::function<void()> then = {});
  // Stops attract mode, if it is playing.
  void StopAttract();
  bool Attracting() const { return (watching || starting) && from == From::Attract; }

  bool Watching() const { return watching; }
  // How the last replay watched to its end came out (empty when it was
  // left before its end): the same as the flight's, since both are flown
  // from the same sky and the same input.
  const std::optional<session::FlightResult>& WatchedResult() const { return watchedResult; }
  bool Paused() const { return paused; }
  bool Fast() const { return fast; }

 private:
  void Start();
  void Finish(bool toResult);
  void ShowBar();

  session::FlightRecord record;
  From from = From::Result;
  std::function<void()> afterwards;
  // What the game held before a replay from the menu: the last flight
  // flown, the mode Play starts, whether sound was on.
  std::optional<session::FlightRecord> lastBefore;
  config::GameConstants::GameMode modeBefore = config::GameConstants::GameMode::None;
  bool soundBefore = true;
  // The session's counters and score line as the flight left them: a
  // replay left early must not leave its own behind.
  struct Kept {
    int kills, spawnPoint, coins, timer, bigKills, score, level, reward, paid;
    std::string scoreText;
  } kept{};
  std::optional<session::FlightResult> watchedResult;
  bool starting = false;  // the replay begins before the next frame
  bool watching = false;
  bool paused = false;
  bool fast = false;
};

}  // namespace menus
