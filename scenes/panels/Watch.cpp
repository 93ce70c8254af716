// The bar over a replay watched from the result screen: the REPLAY label at
// the top, and Pause/Resume, 2x and Leave along the bottom, out of the way
// of the flight.

#include "menus/WatchController.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using namespace kit;

menus::WatchController& BuildWatch(World& world, GameObject& canvas) {
  auto& watch = canvas.AddComponent<menus::WatchController>();
  GameObject& bar = Element(world, "Watch", canvas);
  Rect(bar).Stretch();
  bar.SetActive(false);
  watch.barObj = &bar;
  auto& label = Pill(world, "ReplayLabel", bar, top, {0.0f, -178.0f}, {260.0f, 64.0f});
  const LabelStyle words{.size = 36, .color = colors::gold};
  Label(world, "Words", label.gameObject(), "REPLAY", middle, {0.0f, 0.0f}, {240.0f, 56.0f}, words);

  auto& pause = SecondaryButton(world, "WatchPauseButton", bar, "PAUSE", "art/icon_pause.svg", bottom,
                                {-230.0f, 60.0f}, {220.0f, 96.0f});
  Bind(pause, watch, &menus::WatchController::OnWatchPauseBtnClicked, "OnWatchPauseBtnClicked");
  watch.pauseText = pause.gameObject().GetComponentInChildren<engine::Text>(true);
  auto& speed = SecondaryButton(world, "WatchSpeedButton", bar, "2x", "art/icon_speed.svg", bottom,
                                {0.0f, 60.0f}, {200.0f, 96.0f});
  Bind(speed, watch, &menus::WatchController::OnWatchSpeedBtnClicked, "OnWatchSpeedBtnClicked");
  watch.speedText = speed.gameObject().GetComponentInChildren<engine::Text>(true);
  Bind(SecondaryButton(world, "WatchLeaveButton", bar, "LEAVE", "art/icon_back.svg", bottom, {230.0f, 60.0f},
                       {220.0f, 96.0f}),
       watch, &menus::WatchController::OnWatchLeaveBtnClicked, "OnWatchLeaveBtnClicked");
  return watch;
}

}  // namespace scenes::panels
