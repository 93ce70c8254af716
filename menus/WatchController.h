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

#include <optional>
#include <string>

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
