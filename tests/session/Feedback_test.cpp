// What a flight shows of its moments, in the real game scene: a kill's
// points where it happened (or an edge flash), a coin flying to the counter,
// the crash's blast, pieces and knock, and the result screen's greeting of a
// new best and of a completed challenge.

#include <algorithm>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/ui/UiRect.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/GameOverAndCompleteZone.h"
#include "session/Celebration.h"
#include "session/FeedbackEffects.h"
#include "session/GamePlayManager.h"
#include "session/ImpactShake.h"
#include "session/PlayerController.h"

namespace {

using config::GameObjTags;
using nlohmann::json;
using session::FeedbackEffects;
using session::GamePlayManager;

// Fixture for feedback in a running flight. The accessors dereference what they find without a
// check, so they may be called only once the game scene and its manager exist.
class FeedbackTest : public DriverFixture {
 protected:
  GamePlayManager& Manager() { return *GamePlayManager::Instance(); }
  session::GamePlayZone& Zone() { return *Manager().mZone(); }
  FeedbackEffects& Effects() { return *FeedbackEffects::Find(world); }
  glm::vec3 PlaneAt() { return Zone().player->transform().position(); }

  // A kill reported from a spot `offset` away from the plane.
  void KillAt(glm::vec3 offset) {
    // The manager takes the place of a kill from a transform, so a bare object serves as the
    // rocket and no collision is needed. It is removed once the kill is reported, and the rockets
    // are cleared so that none adds a kill of its own.
    engine::GameObject& spot = world.CreateObject("Spot");
    spot.transform().SetPosition(PlaneAt() + offset);
    Manager().OnRocketEnemyDestroyed(spot.transform(), false, false);
    world.Destroy(spot);
    ClearRockets();
  }
};

struct KillCase {
  const char* mode;
  bool counted;
};

// GoogleTest finds this by the type's namespace and prints the mode in a failure message instead
// of the struct's raw bytes.
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.mode; }

class KillPops : public FeedbackTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillPops, AKillShowsItsPointsWhereItHappenedOnlyWhereItCounts) {
  StartQuietFlight(GetParam().mode);
  KillAt({2.0f, 1.0f, 0.0f});
  // In a mode where kills do not count nothing may show, and the rest of the test, which follows
  // the points, is skipped.
  EXPECT_EQ(Effects().Showing("points"), GetParam().counted ? 1 : 0);
  if (!GetParam().counted) return;
  EXPECT_EQ(Effects().LastPoints(), "+1");
  // Its partner in the same frame and spot: one "+2", not two "+1".
  KillAt({2.2f, 1.0f, 0.0f});
  EXPECT_EQ(Effects().Showing("points"), 1);
  EXPECT_EQ(Effects().LastPoints(), "+2");
  Run("advance 1.0");
  EXPECT_EQ(Effects().Showing("points"), 0) << "it rises and fades within a second";
}

INSTANTIATE_TEST_SUITE_P(Modes, KillPops,
                         ::testing::Values(KillCase{"None", true}, KillCase{"Waves", true}, KillCase{"Counter", false},
                                           KillCase{"Enemies", false}),
                         [](const auto& p) { return std::string(p.param.mode); });

TEST_F(FeedbackTest, AKillOutOfViewFlashesAtTheEdgeOnItsSide) {
  StartQuietFlight("None");
  // The view is only a few units wide, so 30 to the right is far outside it.
  KillAt({30.0f, 0.0f, 0.0f});
  ASSERT_EQ(Effects().Showing("edge"), 1);
  EXPECT_EQ(Effects().Showing("points"), 0);
  Run("frames 1");
  engine::GameObject* flash = world.Find("KillFlash");
  ASSERT_NE(flash, nullptr);
  glm::vec2 at = flash->GetComponent<engine::ui::UiRect>()->ScreenRect().center();
  // The two bounds leave the strip between 600 and 720, the last sixth of a screen 720 wide.
  EXPECT_GT(at.x, 600.0f) << "the kill was to the right";
  EXPECT_LT(at.x, 720.0f) << "and the marker is on the screen";
  EXPECT_EQ(Effects().LastPoints(), "+1");
  Run("advance 1.0");
  EXPECT_EQ(Effects().Showing("edge"), 0);
}

TEST_F(FeedbackTest, APickedUpCoinBurstsAndFliesToTheCounter) {
  StartQuietFlight("None");
  // Placed on the plane itself, so that the pickup happens by contact within the next three
  // frames.
  world.Instantiate(Zone().coinTemplate, PlaneAt());
  Run("frames 3");
  EXPECT_EQ(Dump()["session"]["sessionCoinCounter"], 1);
  EXPECT_NE(world.Find("Coin_Burst"), nullptr);
  ASSERT_EQ(Effects().Showing("coin"), 1);
  engine::GameObject* coin = world.Find("FlyingCoin");
  ASSERT_NE(coin, nullptr);
  glm::vec2 start = coin->GetComponent<engine::ui::UiRect>()->ScreenRect().center();
  Run("frames 28");
  // Checked before the pointer from above is used again: it is valid only while the coin still
  // flies. The coin is in the air 31 frames after it was placed and must be gone by the 41st.
  ASSERT_NE(world.Find("FlyingCoin"), nullptr);
  glm::vec2 late = coin->GetComponent<engine::ui::UiRect>()->ScreenRect().center();
  EXPECT_GT(late.x, start.x + 150.0f) << "on its way to the counter at the top right";
  EXPECT_GT(late.y, start.y + 200.0f);
  Run("frames 10");
  EXPECT_EQ(Effects().Showing("coin"), 0);
}

TEST_F(FeedbackTest, ACrashBlowsUpBigThrowsPiecesAndKnocksTheCameraWithinTheTimeline) {
  StartQuietFlight("None");
  Manager().OnPlayerDestroyed(false);
  EXPECT_NE(world.Find("Crash_Explode"), nullptr);
  EXPECT_NE(world.Find("Plane_Pieces"), nullptr);
  auto* shake = engine::Camera::main()->gameObject().GetComponent<session::ImpactShake>();
  ASSERT_NE(shake, nullptr);
  EXPECT_TRUE(shake->shaking());
  Run("frames 3");
  glm::vec3 camera = engine::Camera::main()->transform().position();
  glm::vec3 plane = PlaneAt();
  // The camera normally rests 1 unit below the plane's centre, so the distance is taken from that
  // point; measured from the plane itself it would never be near zero.
  EXPECT_GT(glm::length(glm::vec2(camera.x - plane.x, camera.y - (plane.y - 1.0f))), 0.01f)
      << "the view is knocked off the follow";
  // With the three frames before it this makes 1.95 s, just short of the sweep at 2 s, so the
  // pieces must have gone by themselves. The last step below brings the time to 3.15 s, just past
  // the result.
  Run("advance 1.9");
  EXPECT_FALSE(shake->shaking());
  EXPECT_EQ(world.Find("Plane_Pieces"), nullptr) << "the pieces are gone before the sweep at 2 s";
  camera = engine::Camera::main()->transform().position();
  plane = PlaneAt();
  EXPECT_NEAR(camera.x, plane.x, 1e-4);
  EXPECT_NEAR(camera.y, plane.y - 1.0f, 1e-4) << "and the camera is back on the plane";
  Run("advance 1.2");
  EXPECT_TRUE(Dump()["screens"]["result"]) << "the result still comes at 3 s";
}

// One result and the greeting it should get. The badge and the celebration are separate
// expectations because a completed challenge celebrates without a badge.
struct ResultCase {
  const char* name;
  const char* mode;
  int storedBest;
  int score;
  bool complete;
  bool badge;
  bool celebrating;
};

void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

class ResultGreeting : public FeedbackTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultGreeting, ANewBestAndACompletionAreCelebrated) {
  const ResultCase& c = GetParam();
  // The stored best must be in place before SetData, since the new score is judged against it.
  Run(std::string("mode ") + c.mode + "\npref-set BEST_SCORE " + std::to_string(c.storedBest));
  auto* result = world.FindComponent<menus::GameOverAndCompleteManager>(true);
  ASSERT_NE(result, nullptr);
  result->SetData(c.complete, 0, c.score);
  Run("frames 2");
  json d = Dump();
  EXPECT_EQ(d["objects"]["GameOverAndCompleteZone.newBestObj"], c.badge);
  auto& party = *result->mZone()->celebration;
  EXPECT_EQ(party.playing(), c.celebrating);
  EXPECT_EQ(party.piecesFlying() > 0, c.celebrating);
  Run("advance 2");
  EXPECT_EQ(party.piecesFlying(), 0) << "the confetti has settled";
  EXPECT_FALSE(party.playing()) << "and the celebration with it";
  // A second celebration is started to be cut short, as the first has already run out. The score
  // is one higher because the first result may now be the stored best, and merely equalling the
  // best celebrates nothing: after 9 it takes 10.
  if (c.celebrating) {
    result->SetData(c.complete, 0, c.score + 1);
    Run("frames 2");
    Run("press OnHomeBtnClicked");
    EXPECT_FALSE(party.playing()) << "leaving the screen ends it at once";
    EXPECT_EQ(party.piecesFlying(), 0);
  }
}

// The badge never covers the record it greets, however wide the figure.
TEST_F(FeedbackTest, TheNewBestBadgeStaysClearOfTheScore) {
  // From a best of one digit to a score of three, so the figure is a wide one and still earns the
  // badge.
  Run("mode None\npref-set BEST_SCORE 8");
  auto* result = world.FindComponent<menus::GameOverAndCompleteManager>(true);
  ASSERT_NE(result, nullptr);
  result->SetData(false, 0, 113);
  Run("advance 2");
  auto& z = *result->mZone();
  ASSERT_TRUE(z.newBestObj->activeInHierarchy());
  engine::ui::Rect badge = z.newBestObj->GetComponent<engine::ui::UiRect>()->ScreenRect();
  engine::ui::Rect score = z.scoreText->gameObject().GetComponent<engine::ui::UiRect>()->ScreenRect();
  // The lower of the two tops minus the higher of the two bottoms: positive when the boxes share
  // some height, negative when there is a gap. A badge from 100 to 140 above a score from 60 to
  // 100 gives 100 - 100 = 0. Half a pixel is allowed for rounding.
  const float overlap = std::min(badge.yMax(), score.yMax()) - std::max(badge.y, score.y);
  EXPECT_LE(overlap, 0.5f) << "the badge sits on a line of its own, above the figure";
}

// The cases sit on the edges of the rule: 9 beats 8, 8 against 8 does not, and neither does 0
// against 0 on a first run. In Waves the same score of 0 celebrates or not by completion alone.
INSTANTIATE_TEST_SUITE_P(Outcomes, ResultGreeting,
                         ::testing::Values(ResultCase{"NewBest", "None", 8, 9, false, true, true},
                                           ResultCase{"EqualsTheBest", "None", 8, 8, false, false, false},
                                           ResultCase{"FirstRunScoringNothing", "None", 0, 0, false, false, false},
                                           ResultCase{"ChallengeCompleted", "Waves", 0, 0, true, false, true},
                                           ResultCase{"ChallengeFailed", "Waves", 0, 0, false, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
