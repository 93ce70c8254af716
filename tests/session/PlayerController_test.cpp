// The plane in the real game scene: flying along its nose, its contacts,
// its re-skinning, its trails and its bank.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "engine/Outline.h"
#include "engine/PolygonShape2D.h"
#include "scenes/SessionTemplates.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace {

using nlohmann::json;
using session::PlayerController;

// Drives the plane through scripted frames and pointer input, then checks it both directly, by its
// body, transform and animator, and through the JSON that Dump returns. Tests begin with
// StartFlying, since Zone and Plane reach the plane through the running GamePlayManager. Those
// that place things on the plane then call Freeze, so a position read once stays true over the
// next frames. The flags and speeds in GameData are shared with the game itself, so setting one
// there changes how the plane flies. A second fixture, at the end, repeats one steered flight at
// several frame rates.
class PlaneTest : public DriverFixture {
 protected:
  // A session under way with the plane shown and no rockets about.
  void StartFlying() {
    Run("press OnPlayBtnClicked\nframes 14");
    ClearSky();
    ASSERT_TRUE(Plane().gameObject().activeInHierarchy());
  }
  void ClearSky() {
    for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::BIG_ENEMY,
                                  config::GameObjTags::RED_ROCKET_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
  }
  // The plane stops where it is, so a test can place things on it.
  void Freeze() {
    // Clearing the flag alone would not stop the plane: with movement off the body keeps its last
    // velocity, so that is zeroed as well.
    config::GameData::Instance().isMovement = false;
    Plane().rigidbody2D->velocity = {0.0f, 0.0f};
  }
  session::GamePlayZone& Zone() { return *session::GamePlayManager::Instance()->mZone(); }
  PlayerController& Plane() { return *Zone().player; }
  glm::vec3 PlaneAt() { return Plane().transform().position(); }
  // The bank is the y angle of the child object, while the heading is the plane's own rotation
  // about z, so the two can be checked apart.
  float Roll() { return Plane().chieldObj->transform().localEulerAngles().y; }
  static bool Logged(const json& log, const std::string& level, const std::string& text) {
    return std::any_of(log.begin(), log.end(), [&](const json& l) { return l["level"] == level && l["text"] == text; });
  }
};

TEST_F(PlaneTest, FliesAlongItsNoseAtExactlyTheSessionSpeed) {
  StartFlying();
  // Turned 30 degrees counter-clockwise, the nose points along about (-0.5, 0.87), so both
  // velocity components are nonzero and a mix-up of axes or signs would show.
  Plane().transform().SetRotation(engine::RotationZ(30.0f));
  Run("frames 1");
  glm::vec3 up = Plane().transform().up();
  float speed = config::GameData::Instance().playerMoveSpeed;
  EXPECT_EQ(Plane().rigidbody2D->velocity, glm::vec2(up.x, up.y) * speed);
  glm::vec3 before = PlaneAt();
  Run("advance 1");
  // Over one second the distance flown equals the speed in number; the tolerance leaves room for a
  // step more or less.
  EXPECT_NEAR(glm::distance(PlaneAt(), before), speed, 0.08f);

  // With movement off the body keeps whatever velocity it had.
  config::GameData::Instance().isMovement = false;
  // A velocity unrelated to the nose direction, so a single frame that still wrote the flying
  // velocity would be noticed.
  Plane().rigidbody2D->velocity = {1.0f, 2.0f};
  Run("frames 10");
  EXPECT_EQ(Plane().rigidbody2D->velocity, glm::vec2(1.0f, 2.0f));
}

TEST_F(PlaneTest, AfterACompletedGoalTheShownPlaneGlidesStraightOnSlowly) {
  StartFlying();
  // Read before the session ends, as the value the later drag must leave unchanged.
  float heading = Dump()["player"]["heading"];
  session::GamePlayManager::Instance()->GameOver(true, true);
  // A press and a long drag, which would turn the plane if steering were still live.
  Run("pointer down 600 200\nframes 5\npointer move 100 900\nframes 30");
  json d = Dump();
  EXPECT_TRUE(d["player"]["active"]);
  EXPECT_NEAR(d["player"]["heading"].get<float>(), heading, 1e-3f) << "no steering after game over";
  EXPECT_NEAR(glm::length(Plane().rigidbody2D->velocity), 0.3f, 1e-5f);
}

// One row of the contact table: what is put on the plane and what must follow. The template and
// the tag are given separately because the test overwrites the tag of the new object.
struct ContactCase {
  const char* name;
  const char* what;            // which template
  const char* tag;
  std::string marker;          // the error line, empty when nothing happens
  bool removed;                // the other object is gone afterwards
  bool gameOver;
  const char* explosion;       // an explosion object left behind, or null
};

// GoogleTest finds this by argument type and prints the row's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const ContactCase& c, std::ostream* out) { *out << c.name; }


class PlaneContacts : public PlaneTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(PlaneContacts, EachTagHasItsOwnOutcome) {
  const ContactCase& c = GetParam();
  StartFlying();
  Freeze();
  Dump();  // clears the log
  session::GamePlayZone& z = Zone();
  std::string what = c.what;
  // Any key not listed here falls through to the red enemy, so a misspelt one would quietly test
  // that template.
  engine::Template recipe = what == "rocket"      ? z.rocketEnemyTemplate
                            : what == "redRocket" ? z.redRocketEnemyTemplate
                            : what == "bigEnemy"  ? z.bigEnemyTemplate
                            : what == "coin"      ? z.coinTemplate
                                                  : scenes::RedEnemyTemplate();
  glm::vec3 at = PlaneAt();
  engine::GameObject& other = world.Instantiate(recipe, {at.x, at.y, 0.0f});
  other.tag = c.tag;
  // Copied now, because the contact may destroy the object and leave the reference dangling. The
  // name ends the expected line, as in "Player:Collide Coin:" followed by the name.
  std::string otherName = other.name;
  Run("frames 3");

  json d = Dump();
  if (c.marker.empty()) {
    // Each non-empty marker in the table contains "Collide", so its absence from the log means no
    // contact of those kinds was reported.
    for (const auto& line : d["log"]) EXPECT_EQ(line["text"].get<std::string>().find("Collide"), std::string::npos);
  } else {
    EXPECT_TRUE(Logged(d["log"], "error", "Player" + c.marker + otherName)) << d["log"].dump();
  }
  // The count covers the whole scene, so the surviving red rocket is counted as exactly 1 only
  // because StartFlying cleared the others.
  EXPECT_EQ(d["tags"][c.tag].get<int>(), c.removed ? 0 : 1);
  EXPECT_EQ(d["isRotate"].get<bool>(), !c.gameOver);
  EXPECT_EQ(d["player"]["active"].get<bool>(), !c.gameOver) << "a crash hides the plane";
  if (c.explosion) {
    EXPECT_NE(world.Find(c.explosion), nullptr);
  }
}

// The name column becomes the end of each test's name, so it must be unique and hold only
// characters GoogleTest accepts there, with no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Tags, PlaneContacts,
    ::testing::Values(
        ContactCase{"Rocket", "rocket", "rocket_enemy", ":Collide Rocket:", true, true, "Blast_Explode"},
        ContactCase{"BigEnemy", "bigEnemy", "big_enemy", ":Player Big Collide:", true, true, "Blast_Explode"},
        ContactCase{"Coin", "coin", "coin", ":Collide Coin:", true, false, nullptr},
        ContactCase{"RedEnemy", "redEnemy", "red_enemy", ":Collide Red Enemy:", true, true, "Red_Blast_Explode"},
        ContactCase{"RedRocketPassesThrough", "redRocket", "red_rocket_enemy", "", false, false, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlaneTest, ACoinIsBankedAndWithoutAControllerOnlyRemoved) {
  StartFlying();
  Freeze();
  glm::vec3 at = PlaneAt();
  world.Instantiate(Zone().coinTemplate, {at.x, at.y, 0.0f});
  Run("frames 2");
  json d = Dump();
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 1);
  EXPECT_EQ(d["session"]["sessionCoinCounter"], 1);

  // Only the plane's own link is dropped. The manager lives on, and Zone on the next line still
  // goes through it.
  Plane().gamePlayManager.reset();
  world.Instantiate(Zone().coinTemplate, {at.x, at.y, 0.0f});
  Run("frames 2");
  d = Dump();
  EXPECT_EQ(d["tags"]["coin"], 0);
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 1) << "no controller, no report";
}

TEST_F(PlaneTest, ANewSpriteBringsANewHitShapeAtOnce) {
  StartFlying();
  Freeze();
  engine::GameObject& hull = *Plane().chieldObj;
  // Held by value, since SetTexture replaces the collider these pieces belong to and they are
  // compared with the new ones afterwards.
  auto old = hull.GetComponent<engine::PolygonShape2D>()->pieces();
  Plane().SetTexture(config::GameData::Instance().planeData.at(4).gamePaneSprite);
  auto colliders = hull.GetComponents<engine::PolygonShape2D>();
  // No frame has run since SetTexture, so a removal put off to the end of the frame would leave
  // two colliders here.
  ASSERT_EQ(colliders.size(), 1u) << "the old collider went at once";
  const auto& fresh = colliders[0]->pieces();
  ASSERT_FALSE(fresh.empty());
  EXPECT_NE(fresh, old);
  EXPECT_EQ(Plane().spriteRenderer->sprite.path, "art/plane_4_game.svg");

  // A point the new outline covers and the old one does not: a coin there
  // is picked up at the next step.
  auto inside = [](const auto& pieces, glm::vec2 p) {
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const auto& piece) { return engine::outline::Contains(piece, p); });
  };
  // Searches a grid in steps of 0.01 across the hull and stops both loops at the first point that
  // fits.
  std::optional<glm::vec2> probe;
  for (float y = -0.45f; y <= 0.45f && !probe; y += 0.01f)
    for (float x = -0.45f; x <= 0.45f && !probe; x += 0.01f) {
      glm::vec2 p(x, y);
      bool clear = true;
      // The four points 0.03 away must be in the new shape and out of the old one. The coin's
      // corners lie 0.01 out in both x and y, 0.02 in sum, so they stay within the diamond these
      // points form and contact does not hang on an edge.
      for (glm::vec2 d : {glm::vec2(0.03f, 0), glm::vec2(-0.03f, 0), glm::vec2(0, 0.03f), glm::vec2(0, -0.03f)})
        clear = clear && inside(fresh, p + d) && !inside(old, p + d);
      if (clear) probe = p;
    }
  ASSERT_TRUE(probe.has_value()) << "the two planes have different outlines";
  glm::vec3 at = PlaneAt();
  engine::GameObject& coin = world.CreateObject("Probe");
  coin.tag = config::GameObjTags::COIN_TAG;
  // The probe is in the hull's own coordinates and is added without rotation or scale, so this
  // holds only while the plane still has its starting heading and level wings. Steering before
  // this point would put the coin elsewhere.
  coin.transform().localPosition = {at.x + probe->x, at.y + probe->y, 0.0f};
  coin.AddComponent<engine::PolygonShape2D>().SetPath(
      {{-0.01f, -0.01f}, {0.01f, -0.01f}, {0.01f, 0.01f}, {-0.01f, 0.01f}});
  Run("frames 2");
  EXPECT_EQ(Dump()["tags"]["coin"], 0);
}

TEST_F(PlaneTest, ResetPositionKeepsZAndResetTransformPutsThePlaneAt95) {
  StartFlying();
  Freeze();
  engine::Transform& t = Plane().transform();
  // The depth of 50 differs from the 95 that ResetTransform sets, so the two resets can be told
  // apart.
  t.SetPosition({3.0f, 4.0f, 50.0f});
  t.SetRotation(engine::RotationZ(40.0f));
  t.localScale = {2.0f, 2.0f, 2.0f};
  Plane().ResetPosition();
  EXPECT_EQ(t.position(), glm::vec3(0.0f, 0.0f, 50.0f));
  Plane().ResetTransform();
  EXPECT_EQ(t.position(), glm::vec3(0.0f, 0.0f, 95.0f));
  // The quaternion constructor takes w first, so this is the identity: no rotation.
  EXPECT_EQ(t.localRotation, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(t.localScale, glm::vec3(1.0f));
}

TEST_F(PlaneTest, TheSmokeTakesTheTrailColourAndTheTrailsSwitchTogether) {
  StartFlying();
  PlayerController& p = Plane();
  engine::Color gold{1.0f, 0.84f, 0.2f, 1.0f};
  p.SetParticleSystem(gold);
  const auto& over = p.smokeParticle->colorOverLifetime;
  EXPECT_TRUE(over.enabled);
  // The smoke starts white and reaches the trail colour at 0.05 of the gradient, while its alpha
  // rises from 0.8 to 1 and then falls to 0.
  ASSERT_EQ(over.color.colorKeys().size(), 3u);
  EXPECT_EQ(over.color.colorKeys()[0].color, engine::Color::White());
  EXPECT_FLOAT_EQ(over.color.colorKeys()[0].time, 0.02f);
  EXPECT_EQ(over.color.colorKeys()[1].color, gold);
  EXPECT_FLOAT_EQ(over.color.colorKeys()[1].time, 0.05f);
  EXPECT_FLOAT_EQ(over.color.colorKeys()[2].time, 1.0f);
  ASSERT_EQ(over.color.alphaKeys().size(), 3u);
  EXPECT_FLOAT_EQ(over.color.alphaKeys()[0].alpha, 0.8f);
  EXPECT_FLOAT_EQ(over.color.alphaKeys()[0].time, 0.04f);
  EXPECT_FLOAT_EQ(over.color.alphaKeys()[1].alpha, 1.0f);
  EXPECT_FLOAT_EQ(over.color.alphaKeys()[1].time, 0.75f);
  EXPECT_FLOAT_EQ(over.color.alphaKeys()[2].alpha, 0.0f);
  EXPECT_TRUE(p.smokeParticle->gameObject().activeInHierarchy()) << "shown since the plane's start-up";

  auto trails = p.middleParticleSystems->gameObject().GetComponentsInChildren<engine::ParticleSystem>();
  ASSERT_EQ(trails.size(), 2u) << "the tail trail and its glow";
  // The two systems in this list are added to the tail's pair, so the loops below cover all four.
  trails.push_back(&*p.particleSystems.at(0));
  trails.push_back(&*p.particleSystems.at(1));
  for (auto* trail : trails) EXPECT_TRUE(trail->isEmitting());
  // Lets particles come out first; without them the count after switching off could not show that
  // they are kept.
  Run("frames 10");
  p.IsShowParticle(false);
  for (auto* trail : trails) {
    EXPECT_FALSE(trail->isEmitting());
    EXPECT_GT(trail->particleCount(), 0) << "what is out lives on";
  }
  EXPECT_TRUE(p.smokeParticle->isEmitting()) << "the smoke is not switched with the trails";
}

TEST_F(PlaneTest, TheBankRollsTheChildInAndBackToExactlyLevel) {
  StartFlying();
  EXPECT_EQ(Roll(), 0.0f);
  Plane().PlayInAnimation();
  EXPECT_TRUE(Plane().animator->GetBool("In"));
  EXPECT_FALSE(Plane().animator->GetBool("Out"));
  Run("advance 0.5");
  EXPECT_GE(Roll(), 5.0f);
  Plane().PlayOutAnimation();
  EXPECT_FALSE(Plane().animator->GetBool("In"));
  EXPECT_TRUE(Plane().animator->GetBool("Out"));
  Run("advance 0.5");
  // Compared exactly, so a leftover fraction of a degree from the animation fails.
  EXPECT_EQ(Roll(), 0.0f);
}

}  // namespace

namespace {

// A plane steered in circles keeps its configured ground speed at any frame
// rate, measured as the driver sees it, from the plane's shown positions.
class SteeredPlaneTest : public DriverFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so the driver starts at the rate under test.
    options.fps = GetParam();
    DriverFixture::SetUp();
  }
};

TEST_P(SteeredPlaneTest, KeepsItsGroundSpeedWhileTheFingerCircles) {
  Run("mode None\npress OnPlayBtnClicked\nadvance 0.3");
  auto& zone = *session::GamePlayManager::Instance()->mZone();
  const float dt = 1.0f / static_cast<float>(GetParam());
  // A point on a circle of 200 pixels round the plane's place on screen. Screen y grows downward,
  // hence the minus: 90 degrees gives about "360 340", above the plane.
  auto finger = [](float degrees) {
    float rad = degrees * engine::Deg2Rad;
    return std::to_string(360.0f + std::cos(rad) * 200.0f) + " " + std::to_string(540.0f - std::sin(rad) * 200.0f);
  };
  float angle = 0.0f;
  // Half a second with the finger down before measuring, so the touch itself falls outside the
  // measured path.
  Run("pointer down " + finger(angle) + "\nadvance 0.5");
  glm::vec2 last(zone.player->transform().position());
  float path = 0.0f;
  double start = world.time().time;
  while (world.time().time - start < 3.0) {
    // Done every frame, as a crash would end the flight in the middle of the measurement.
    for (auto* o : world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY)) world.Destroy(*o);
    // Scaled by the frame time, the finger turns 120 degrees a second at any rate: 4 degrees a
    // frame at 30 fps, 2 at 60, and one full circle in the three seconds.
    angle += 120.0f * dt;
    Run("pointer move " + finger(angle) + "\nframes 1");
    glm::vec2 now(zone.player->transform().position());
    // Summing straight pieces cuts the curve slightly short, but at 4 degrees a frame only by
    // about 0.02 percent, far inside the 1 percent allowed.
    path += glm::distance(now, last);
    last = now;
  }
  // Steering must still be live, or the average would include time after the session ended.
  ASSERT_TRUE(config::GameData::Instance().isRotate);
  float speed = config::GameData::Instance().playerMoveSpeed;
  // Divides by the time that really passed, since the last frame can carry the loop a little
  // beyond three seconds.
  EXPECT_NEAR(path / static_cast<float>(world.time().time - start), speed, speed * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SteeredPlaneTest, ::testing::Values(30, 50, 60, 90, 120, 144),
                         [](const auto& p) { return std::to_string(p.param) + "fps"; });

}  // namespace
