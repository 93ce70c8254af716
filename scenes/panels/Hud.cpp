// The in-flight displays: the score or goal and the coin balance, the
// first flights' steering hint, a challenge's goal banner, and the markers
// of threats chasing from outside the view.

#include "menus/TouchControls.h"
#include "scenes/EffectTemplates.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"
#include "session/FeedbackEffects.h"
#include "session/GoalBanner.h"
#include "session/MomentText.h"
#include "session/SteeringHint.h"
#include "session/ThreatMarkers.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

namespace {

// A hint around the plane: the ring the finger draws, the finger, and the
// words under them. The component places it on the plane every frame.
void BuildSteeringHint(World& world, GameObject& hud) {
  GameObject& holder = Element(world, "SteeringHint", hud);
  auto& hint = holder.AddComponent<session::SteeringHint>();
  GameObject& root = Element(world, "Hint", holder);
  Rect(root).At({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  root.SetActive(false);
  hint.hintObj = &root;
  // The ring's art has a radius of 140 in 320.
  const float ring = hint.radius * 320.0f / 140.0f;
  hint.ring = &Picture(world, "Ring", root, "art/hint_ring.svg", middle, {0.0f, 0.0f}, {ring, ring});
  hint.ring->color.a = 0.9f;
  hint.finger = &Picture(world, "Finger", root, "art/hint_finger.svg", middle, {0.0f, 0.0f}, {84.0f, 112.0f});
  Rect(hint.finger->gameObject()).Pivot({0.396f, 0.953f});  // the fingertip
  auto& pill = Pill(world, "TextPill", root, middle, {0.0f, -hint.radius - 150.0f}, {600.0f, 82.0f});
  pill.color.a = 0.9f;
  const LabelStyle words{.size = 36};
  hint.hintText = &Label(world, "Text", pill.gameObject(), "Drag around your plane to turn", middle, {0.0f, 2.0f},
                         {560.0f, 60.0f}, words);
  // Where there are keys, the other ways to steer, on a smaller pill below.
  auto& keys = Pill(world, "KeysPill", root, middle, {0.0f, -hint.radius - 218.0f}, {520.0f, 52.0f});
  // Opaque, with a lighter text than the menus' muted one: over a pale sky
  // the muted text on a see-through pill read at under 4.5:1.
  keys.color.a = 1.0f;
  const LabelStyle keyWords{.size = 24, .bold = false, .color = {0.86f, 0.9f, 1.0f, 1.0f}, .shadow = false};
  hint.keysText = &Label(world, "Text", keys.gameObject(), "or hold Left/Right, A/D, or a pad's stick", middle,
                         {0.0f, 1.0f}, {500.0f, 40.0f}, keyWords);
  hint.keysObj = &keys.gameObject();
}

// A challenge's goal as its flight starts, under the score.
void BuildGoalBanner(World& world, GameObject& hud) {
  GameObject& holder = Element(world, "GoalBanner", hud);
  auto& banner = holder.AddComponent<session::GoalBanner>();
  banner.trialSprite = {"art/challenge_trail.svg"};
  banner.counterSprite = {"art/challenge_counter.svg"};
  banner.waveSprite = {"art/challenge_waves.svg"};
  banner.enemiesSprite = {"art/challenge_enemies.svg"};
  auto& panel = Panel(world, "Banner", holder, top, {0.0f, -180.0f}, {640.0f, 220.0f}, true);
  panel.sliceScale = 0.6f;
  GameObject& face = panel.gameObject();
  banner.bannerObj = &face;
  banner.challengeIMG =
      &Picture(world, "Picture", face, "art/challenge_trail.svg", {0.0f, 0.5f}, {20.0f, 20.0f}, {140.0f, 140.0f});
  const LabelStyle title{.size = 26, .color = colors::gold, .align = engine::Text::Align::Left, .shadow = false};
  banner.titleText = &Label(world, "Title", face, "", topLeft, {180.0f, -20.0f}, {420.0f, 36.0f}, title);
  const LabelStyle goal{.size = 50, .align = engine::Text::Align::Left};
  banner.goalText = &Label(world, "Goal", face, "", topLeft, {180.0f, -56.0f}, {440.0f, 64.0f}, goal);
  // How it is done, on a line of its own under the picture: the longest
  // words still read at a size a player can.
  const LabelStyle how{.size = 26, .bold = false, .color = colors::muted, .align = engine::Text::Align::Left,
                       .shadow = false};
  banner.howText = &Label(world, "How", face, "", topLeft, {24.0f, -172.0f}, {592.0f, 36.0f}, how);
}

// A word for a big moment, in the middle of the screen.
void BuildMomentText(World& world, GameObject& hud) {
  GameObject& holder = Element(world, "MomentText", hud);
  auto& moment = holder.AddComponent<session::MomentText>();
  auto& pill = Pill(world, "Moment", holder, middle, {0.0f, 280.0f}, {560.0f, 150.0f});
  pill.color.a = 0.85f;
  moment.momentObj = &pill.gameObject();
  const LabelStyle words{.size = 96, .color = colors::gold};
  moment.momentText = &Label(world, "Words", pill.gameObject(), "", middle, {0.0f, 2.0f}, {540.0f, 130.0f}, words);
}

}  // namespace

// The in-flight displays: score or goal at the top, the coin balance at the
// top right. They catch no presses, so steering works through them. The
// score sits on a dark pill like the coins, so it reads over white clouds
// and bright sand alike.
void BuildHud(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& hud = Element(world, "HUD", canvas);
  Pill(world, "ScorePill", hud, top, {0.0f, -42.0f}, {260.0f, 128.0f});
  const LabelStyle big{.size = 92};
  out.scoreText = &Label(world, "ScoreText", hud, "", top, {0.0f, -46.0f}, {236.0f, 120.0f}, big);
  out.coinText = &CoinFigure(world, hud, "CoinText", topRight, {-24.0f, -48.0f}, {200.0f, 72.0f}, 40);
  BuildSteeringHint(world, hud);
  BuildMomentText(world, hud);
  // Threats chasing from outside the view show at the screen's edge, over
  // everything else in flight but the challenge's goal: that banner stands
  // for its few seconds at a flight's start and must read whole, even with
  // a mothership's badge behind it.
  auto& markers = Element(world, "ThreatMarkers", hud).AddComponent<session::ThreatMarkers>();
  // The steering hint's words read whole: a badge steps aside for them.
  if (auto* hint = hud.GetComponentInChildren<session::SteeringHint>(true))
    for (engine::Text* words : {hint->hintText.get(), hint->keysText.get()})
      if (words) markers.keepClear.emplace_back(words->transform().parent()->gameObject().GetComponent<engine::ui::UiRect>());
  BuildGoalBanner(world, hud);
  // A kill's points (over the markers: they last a moment and must read),
  // coins flying to the counter, the crash's blast.
  auto& feedback = Element(world, "Feedback", hud).AddComponent<session::FeedbackEffects>();
  feedback.coinTarget = out.coinText->gameObject().transform().parent()->gameObject().GetComponent<engine::ui::UiRect>();
  feedback.coinBurst = CoinBurstTemplate();
  feedback.crashBlast = CrashExplosionTemplate();
  feedback.planePieces = PlanePiecesTemplate();
  for (engine::Graphic* graphic : hud.GetComponentsInChildren<engine::Graphic>(true)) graphic->raycastTarget = false;
  // A finger's way to pause, top left, clear of the score; on a touch device
  // only (a desktop has its keys), and it alone takes presses.
  auto& pauseButton = RoundButton(world, "PauseButton", hud, "art/icon_pause.svg", topLeft, {28.0f, -36.0f}, 96.0f);
  auto& touchPause = hud.AddComponent<menus::PauseButton>();
  Bind(pauseButton, touchPause, &menus::PauseButton::OnPauseBtnClicked, "OnPauseBtnClicked");
  touchPause.button = &pauseButton.gameObject();
  pauseButton.gameObject().SetActive(false);
}

}  // namespace scenes::panels
