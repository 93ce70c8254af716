// Markers at the screen's edge for threats chasing from outside the view.

#include <string>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/ui/UiRect.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/ThreatMarkers.h"

namespace {

using session::GamePlayManager;
using Kind = session::ThreatMarkers::Kind;

class ThreatMarkersTest : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    GamePlayManager::Instance()->OnPlayBtnClicked();
    Run("frames 14");
    // Only the test's own threats: the spawning is stopped and the sky cleared.
    GamePlayManager::Instance()->mZone()->rocketEnemyRoutine.Stop();
    GamePlayManager::Instance()->mZone()->redEnemyRoutine.Stop();
    for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY,
                                  config::GameObjTags::BIG_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);
    markers = world.FindComponent<session::ThreatMarkers>();
    ASSERT_NE(markers, nullptr);
  }
  // A bare stand-in with the threat's tag, `offset` units from the plane.
  engine::GameObject& Threat(std::string_view tag, glm::vec3 offset) {
    engine::GameObject& o = world.CreateObject("Threat");
    o.tag = tag;
    o.transform().SetPosition(Plane() + offset);
    return o;
  }
  glm::vec3 Plane() { return GamePlayManager::Instance()->mZone()->player->transform().position(); }
  engine::GameObject* Shown() {
    for (auto* rect : world.FindComponents<engine::ui::UiRect>())
      if (rect->gameObject().name == "ThreatMarker" && rect->gameObject().activeSelf()) return &rect->gameObject();
    return nullptr;
  }
  session::ThreatMarkers* markers = nullptr;
};

// Each kind of threat gets its own marker where it is off screen, on the
// edge it is beyond; in view, or once gone, it has none.
TEST_F(ThreatMarkersTest, EachKindOutOfViewShowsAtTheEdgeItIsBeyond) {
  struct Case {
    Kind kind;
    std::string_view tag;
  };
  const Case cases[] = {{Kind::Rocket, config::GameObjTags::ROCKET_ENEMY},
                        {Kind::RedRocket, config::GameObjTags::RED_ROCKET_ENEMY},
                        {Kind::BigEnemy, config::GameObjTags::BIG_ENEMY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto& far = Threat(c.tag, {12.0f, 0.0f, 0.0f});
    auto& near = Threat(c.tag, {-2.0f, 3.0f, 0.0f});
    Run("frames 1");
    EXPECT_EQ(markers->shownCount(c.kind), 1);
    EXPECT_EQ(markers->shownCount(), 1) << "no marker of another kind";
    engine::GameObject* marker = Shown();
    ASSERT_NE(marker, nullptr);
    glm::vec2 at = marker->GetComponent<engine::ui::UiRect>()->anchoredPosition;
    EXPECT_GT(at.x, 720.0f * 0.75f) << "on the right, where the threat is";
    EXPECT_LT(at.x, 720.0f - markers->sideInset + 0.5f) << "and whole on the screen";

    world.DestroyNow(far);
    world.DestroyNow(near);
    Run("frames 1");
    EXPECT_EQ(markers->shownCount(), 0);
  }
}

TEST_F(ThreatMarkersTest, AMarkerGrowsAsItsThreatClosesIn) {
  auto& rocket = Threat(config::GameObjTags::ROCKET_ENEMY, {0.0f, -30.0f, 0.0f});
  Run("frames 1");
  ASSERT_NE(Shown(), nullptr);
  const float far = Shown()->transform().localScale.x;
  // Kept just below the view (the plane is 1 unit above its middle, which
  // is 6.4 units from the bottom) for a second.
  float least = 1e9f;
  float most = 0.0f;
  for (int i = 0; i < 60; ++i) {
    rocket.transform().SetPosition(Plane() + glm::vec3(0.0f, -7.6f, 0.0f));
    Run("frames 1");
    const float scale = Shown()->transform().localScale.x;
    least = std::min(least, scale);
    most = std::max(most, scale);
  }
  EXPECT_GT(least, far * 1.25f) << "bigger the closer";
  EXPECT_GT(most - least, 0.1f) << "and pulsing";
}

TEST_F(ThreatMarkersTest, NoMarkersOnceTheFlightIsOver) {
  Threat(config::GameObjTags::BIG_ENEMY, {0.0f, 20.0f, 0.0f});
  Run("frames 1");
  EXPECT_EQ(Dump()["markers"], (nlohmann::json{{"rocket", 0}, {"redRocket", 0}, {"bigEnemy", 1}}));
  GamePlayManager::Instance()->OnPlayerDestroyed(false);
  Run("frames 1");
  EXPECT_EQ(Dump()["markers"]["bigEnemy"], 0);
}

}  // namespace

namespace {

bool Overlap(const engine::ui::Rect& a, const engine::ui::Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

}  // namespace

// The first flights' steering hint reads whole: a badge that would sit on
// its words steps along the edge instead. Without the rule some of these
// threats' badges would cover them.
TEST_F(ThreatMarkersTest, ABadgeStepsAsideForTheSteeringHintsWords) {
  ASSERT_FALSE(markers->keepClear.empty());
  const engine::ui::UiRect* words = markers->keepClear.front().get();
  ASSERT_NE(words, nullptr);
  Run("frames 2");
  ASSERT_TRUE(words->gameObject().activeInHierarchy()) << "a fresh player sees the hint";
  const engine::ui::Rect hint = words->ScreenRect();

  auto covered = [&] {
    int count = 0;
    for (float side : {-14.0f, 14.0f})
      for (float up = -8.0f; up <= 8.0f; up += 0.5f) {
        auto& rocket = Threat(config::GameObjTags::ROCKET_ENEMY, {side, up, 0.0f});
        Run("frames 1");
        engine::GameObject* marker = Shown();
        if (marker && Overlap(marker->GetComponent<engine::ui::UiRect>()->ScreenRect(), hint)) ++count;
        world.DestroyNow(rocket);
      }
    return count;
  };
  EXPECT_EQ(covered(), 0);
  markers->keepClear.clear();
  EXPECT_GT(covered(), 0) << "the case would show the fault";
}
