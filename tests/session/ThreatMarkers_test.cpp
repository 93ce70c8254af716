// Markers at the screen's edge for rockets chasing from outside the view.

#include "../app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/ui/UiRect.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/ThreatMarkers.h"

namespace {

using session::GamePlayManager;

TEST_F(DriverFixture, ARocketOutOfViewShowsAtTheEdgeAndOneInViewDoesNot) {
  GamePlayManager::Instance()->OnPlayBtnClicked();
  Run("frames 14");
  for (auto* o : world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY)) world.DestroyNow(*o);
  GamePlayManager::Instance()->mZone()->rocketEnemyRoutine.Stop();
  auto* markers = world.FindComponent<session::ThreatMarkers>();
  ASSERT_NE(markers, nullptr);
  auto* zone = GamePlayManager::Instance()->mZone();
  glm::vec3 plane = zone->player->transform().position();

  auto& far = world.Instantiate(zone->rocketEnemyTemplate, plane + glm::vec3(12.0f, 0.0f, 0.0f));
  far.tag = config::GameObjTags::ROCKET_ENEMY;
  auto& near = world.Instantiate(zone->rocketEnemyTemplate, plane + glm::vec3(-2.0f, 3.0f, 0.0f));
  near.tag = config::GameObjTags::ROCKET_ENEMY;
  Run("frames 1");
  EXPECT_EQ(markers->shownCount(), 1);
  auto* marker = world.Find("ThreatMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_NEAR(marker->GetComponent<engine::ui::UiRect>()->anchoredPosition.x, 720.0f - markers->sideInset, 1.0f)
      << "on the right edge, where the rocket is";

  world.DestroyNow(far);
  Run("frames 1");
  EXPECT_EQ(markers->shownCount(), 0);
}

}  // namespace
