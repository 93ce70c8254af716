// Steering by dragging around the plane, and the scrolling background,
// driven through the headless driver's pointer like a player's finger.

#include <cmath>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RotationHandler.h"

namespace {

class SteeringTest : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    Run("press OnPlayBtnClicked\nframes 14");
  }
  void ClearSky() {
    for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
  }
  session::GamePlayZone& Zone() { return *session::GamePlayManager::Instance()->mZone(); }
  session::PlayerController& Plane() { return *Zone().player; }
  float Heading() {
    glm::vec3 r = Plane().transform().right();
    return std::atan2(r.y, r.x) * engine::Rad2Deg;
  }
  float Roll() { return Plane().chieldObj->transform().localEulerAngles().y; }
  // The plane's place on screen, as the driver's pointer counts (y down):
  // the camera holds it 1 unit (100 pixels) above the middle.
  static constexpr float planeX = 360.0f;
  static constexpr float planeY = 540.0f;
  // A finger `radius` pixels from the plane at `degrees` (counter-clockwise
  // from the right, as the game measures).
  static std::string At(float degrees, float radius = 200.0f) {
    float rad = degrees * engine::Deg2Rad;
    return std::to_string(planeX + std::cos(rad) * radius) + " " + std::to_string(planeY - std::sin(rad) * radius);
  }
  void Frame() {
    ClearSky();
    Run("frames 1");
  }
};

float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

TEST_F(SteeringTest, ATapDoesNotTurnThePlaneButCuesTheBankOnce) {
  float before = Heading();
  Run("pointer down " + At(90.0f) + "\nframes 1\npointer up\nframes 1");
  EXPECT_NEAR(Wrap(Heading() - before), 0.0f, 1e-3f);
  // The finger stood 90 degrees from the last steering frame's angle (0 at
  // first) with the wings level: one "In" cue.
  EXPECT_TRUE(Plane().animator->GetBool("In"));
  EXPECT_FALSE(Plane().animator->GetBool("Out"));
}

TEST_F(SteeringTest, ThePlaneTurnsByTheAngleTheFingerTurnsAroundIt) {
  float before = Heading();
  Run("pointer down " + At(-30.0f) + "\nframes 1");
  for (int i = 1; i <= 10; ++i) Run("pointer move " + At(-30.0f + 6.0f * i) + "\nframes 1");
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NEAR(Wrap(Heading() - (before + 60.0f)), 0.0f, 0.1f);
}

TEST_F(SteeringTest, CrossingTheLineLeftOfThePlaneTurnsItSmoothly) {
  // Down just above the line to the left (170 degrees), then across it to
  // just below (-170, that is 190): the target jumps by 360 degrees, which
  // is the same heading, so the plane turns the short way, a little each
  // frame.
  float before = Heading();
  Run("pointer down " + At(170.0f) + "\nframes 1");
  std::vector<float> headings{Heading()};
  for (int i = 1; i <= 10; ++i) {
    Run("pointer move " + At(170.0f + 2.0f * i) + "\nframes 1");
    headings.push_back(Heading());
  }
  for (int i = 0; i < 120; ++i) {
    Frame();
    headings.push_back(Heading());
  }
  for (std::size_t i = 1; i < headings.size(); ++i)
    EXPECT_LT(std::abs(Wrap(headings[i] - headings[i - 1])), 3.0f) << "frame " << i;
  EXPECT_NEAR(Wrap(Heading() - (before + 20.0f)), 0.0f, 0.1f);
}

TEST_F(SteeringTest, ARestingFingerCuesTheReturnOnceBanked) {
  Run("pointer down " + At(0.0f) + "\nframes 1");
  for (int i = 1; i <= 12; ++i) Run("pointer move " + At(3.0f * i) + "\nframes 1");
  EXPECT_TRUE(Plane().animator->GetBool("In"));
  ASSERT_GE(Roll(), 5.0f);
  // Held still: within a degree of the last frame, banked: "Out".
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(Plane().animator->GetBool("Out"));
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Roll(), 0.0f);
  EXPECT_TRUE(Plane().animator->GetBool("Out")) << "level and still: no further cue";
}

TEST_F(SteeringTest, AFingerLiftedWhileBankedCuesTheReturnHalfASecondLater) {
  Run("pointer down " + At(0.0f) + "\nframes 1");
  for (int i = 1; i <= 12; ++i) Run("pointer move " + At(3.0f * i) + "\nframes 1");
  Run("pointer up\nframes 1");
  EXPECT_TRUE(Zone().backgroundHandler->IsInvoking("OutAnimation"));
  for (int i = 0; i < 27; ++i) Frame();  // 0.45 s after the lift
  EXPECT_FALSE(Plane().animator->GetBool("Out"));
  EXPECT_NEAR(Roll(), 25.0f, 1e-3f) << "still banked";
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_TRUE(Plane().animator->GetBool("Out"));
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Roll(), 0.0f);
}

TEST_F(SteeringTest, ATapThatDoesNotMoveTheFingerCuesNothing) {
  // At the angle of the last steering frame (0 at first) with the wings
  // level: no "In"; half a second after the lift the wings are still level,
  // so no "Out" either.
  Run("pointer down " + At(0.0f) + "\nframes 1\npointer up\nframes 1");
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FALSE(Plane().animator->GetBool("In"));
  EXPECT_FALSE(Plane().animator->GetBool("Out"));
  EXPECT_EQ(Roll(), 0.0f);
}

TEST_F(SteeringTest, TheTextureScrollsWithTheWorldOnlyWhileItMoves) {
  session::RotationHandler& handler = *Zone().backgroundHandler;
  Frame();
  glm::vec3 p = handler.transform().position();
  glm::vec3 s = handler.transform().localScale;
  glm::vec2 offset = handler.material->mainTextureOffset;
  EXPECT_EQ(offset, glm::vec2(p.x / s.x, p.y / s.y));
  EXPECT_NE(offset, glm::vec2(0.0f, 0.0f)) << "the plane has flown on since the start";

  config::GameData::Instance().isMovement = false;
  handler.transform().localPosition += glm::vec3(2.0f, 3.0f, 0.0f);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(handler.material->mainTextureOffset, offset);
}

TEST_F(SteeringTest, TheBackgroundTakesTheSelectedTexture) {
  session::RotationHandler& handler = *Zone().backgroundHandler;
  EXPECT_EQ(handler.material->mainTexture.path, "art/bg_0.svg");
  handler.SetTexture({"art/bg_3.svg"});
  EXPECT_EQ(handler.material->GetTexture("_MainTex").path, "art/bg_3.svg");
  EXPECT_EQ(&handler.meshRenderer->drawnMaterial(), handler.material.get()) << "the quad draws its own material";
}

}  // namespace

namespace {

// A finger that is already down when steering goes live: held from before
// Play, or across a replay. It steers as a fresh touch would, from the
// first live frame on.
class HeldFingerTest : public DriverFixture {
 protected:
  session::GamePlayManager& Manager() { return *session::GamePlayManager::Instance(); }
  float Heading() {
    glm::vec3 r = Manager().mZone()->player->transform().right();
    return std::atan2(r.y, r.x) * engine::Rad2Deg;
  }
  static std::string At(float degrees) {
    float rad = degrees * engine::Deg2Rad;
    return std::to_string(360.0f + std::cos(rad) * 200.0f) + " " + std::to_string(540.0f - std::sin(rad) * 200.0f);
  }
  void WaitForPlay() {
    for (int i = 0; i < 30 && !config::GameData::Instance().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(config::GameData::Instance().isRotate);
  }
};

TEST_F(HeldFingerTest, AFingerAlreadyDownAnchorsWhenSteeringGoesLive) {
  struct Case {
    const char* name;
    bool replay;
  };
  for (const Case c : {Case{"held from before the first flight", false}, Case{"held across a replay", true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.replay) {
      // A first flight steered with the finger somewhere else, then lost.
      Run("press OnPlayBtnClicked");
      WaitForPlay();
      Run("frames 12\npointer down " + At(200.0f) + "\nframes 5");
      Manager().OnPlayerDestroyed(false);
      Run("advance 3.5");
      Run("pointer move " + At(-20.0f) + "\npress OnReplayBtnClicked");
    } else {
      Run("pointer down " + At(-20.0f));
      Manager().OnPlayBtnClicked();
    }
    WaitForPlay();
    float start = Heading();
    // The finger goes 90 degrees round the plane; the plane follows it.
    for (int i = 1; i <= 30; ++i) {
      for (auto* o : world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY)) world.Destroy(*o);
      Run("pointer move " + At(-20.0f + 3.0f * i) + "\nframes 1");
    }
    Run("frames 90");
    EXPECT_NEAR(Wrap(Heading() - start), 90.0f, 5.0f);
    Run("pointer up");
  }
}

// A finger held on the pause panel's Resume button while a key or the pad
// resumes the flight steers from the first frame time runs again, as a
// fresh touch would: the panel lets go of it when it closes.
TEST_F(HeldFingerTest, AFingerHeldOnThePausePanelSteersOnceAKeyResumes) {
  for (const char* resume : {"key p", "key escape", "pad start"}) {
    SCOPED_TRACE(resume);
    TearDown();
    SetUp();
    Run("press OnPlayBtnClicked");
    WaitForPlay();
    Run("frames 12\nkey p\nframes 1\npointer down 360 490\nframes 2");
    ASSERT_TRUE(Dump()["screens"]["pause"]);
    Run(std::string(resume) + "\nframes 1");
    ASSERT_FALSE(Dump()["screens"]["pause"]);
    float start = Heading();
    for (int i = 1; i <= 30; ++i) {
      for (auto* o : world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY)) world.Destroy(*o);
      Run("pointer move " + At(90.0f + 3.0f * i) + "\nframes 1");
    }
    Run("frames 90");
    EXPECT_NEAR(Wrap(Heading() - start), 90.0f, 5.0f);
    Run("pointer up\nframes 1");
    EXPECT_FALSE(Dump()["screens"]["pause"]) << "lifting the finger taps nothing on the closed panel";
  }
}

}  // namespace
