#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/MathUtil.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/headless/Headless.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace app {
namespace {

constexpr float fingerRadius = 220.0f;  // logical pixels from the plane
constexpr float lookAhead = 2.4f;       // seconds played forward per candidate
constexpr float simStep = 0.08f;
constexpr int candidates = 24;
constexpr float orbitRadius = 2.9f;    // world units from a big enemy's centre, to be in reach of its bays
constexpr float grazeRadius = 2.3f;    // and to lead its rockets into it
constexpr float dangerRadius = 1.1f;    // world units between centres that counts as a hit
constexpr double replanEvery = 1.0 / 15.0;  // seconds between plans, at any frame rate
constexpr double flipEvery = 15.0;         // seconds between changes of the turning sense

struct Threat {
  glm::vec2 pos;
  glm::vec2 dir;
  float speed;
  bool homing;
  float radius;
  float steepness;  // how fast the danger rises inside its comfortable distance
  bool gone = false;
  bool armed = false;
};

float Wrap(float degrees) {
  while (degrees > 180.0f) degrees -= 360.0f;
  while (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

}  // namespace

Autopilot::Autopilot(engine::World& w, engine::Headless& b) : world(w), backend(b) {}

void Autopilot::SetEnabled(bool on) {
  if (!on && holding) backend.PointerUp();
  holding = false;
  isOn = on;
}

float Autopilot::ChooseHeading(const glm::vec2& planePos, float heading, float speed) const {
  using config::GameObjTags;
  const config::GameData& data = config::GameData::Instance();
  std::vector<Threat> threats;
  auto add = [&](const std::string& tag, bool homing, float rocketSpeed, float radius, float steepness) {
    for (engine::GameObject* o : world.FindGameObjectsWithTag(tag)) {
      glm::vec3 up = o->transform().up();
      glm::vec2 dir(up.x, up.y);
      if (glm::length(dir) < 1e-4f) dir = {0, 1};
      threats.push_back({glm::vec2(o->transform().position()), glm::normalize(dir), rocketSpeed, homing, radius, steepness});
    }
  };
  add(GameObjTags::ROCKET_ENEMY, true, data.rocketEnemyMoveSpeed, dangerRadius, 1.0f);
  // A big enemy stands still: the pilot may pass close, only not into it.
  add(GameObjTags::BIG_ENEMY, false, 0.0f, 2.0f, 8.0f);
  add(GameObjTags::RED_ENEMY, false, 0.0f, 1.0f, 1.0f);
  std::vector<glm::vec2> bigEnemies;
  for (engine::GameObject* o : world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY))
    bigEnemies.emplace_back(o->transform().position());
  std::vector<glm::vec2> coins;
  for (engine::GameObject* o : world.FindGameObjectsWithTag(GameObjTags::COIN_TAG))
    coins.emplace_back(o->transform().position());

  float best = heading;
  float bestScore = -1e9f;
  for (int c = 0; c < candidates; ++c) {
    float target = heading + 360.0f * static_cast<float>(c) / candidates;
    glm::vec2 p = planePos;
    float h = heading;
    std::vector<Threat> sim = threats;
    float closest = 1e9f;
    float coinGain = 0.0f;
    float kills = 0.0f;
    for (float t = 0; t < lookAhead; t += simStep) {
      h += Wrap(target - h) * std::min(1.0f, data.playerRotationSpeed * simStep);
      glm::vec2 dir(std::cos(h * engine::Deg2Rad), std::sin(h * engine::Deg2Rad));
      // The plane's heading is its right axis; it flies along its nose (up),
      // a quarter turn further round.
      glm::vec2 nose(-dir.y, dir.x);
      p += nose * speed * simStep;
      for (auto& threat : sim) {
        if (threat.homing && threat.speed > 0.0f) {
          // The rockets' own rule: the heading closes on the plane by a
          // share that depends on their speed, the same at any frame rate.
          glm::vec2 to = p - threat.pos;
          if (glm::length(to) > 1e-4f) {
            float have = std::atan2(threat.dir.y, threat.dir.x);
            float want = std::atan2(to.y, to.x);
            float f = std::clamp(threat.speed * engine::Time::fixedDeltaTime * data.rocketPace.turn, 0.0f, 1.0f);
            float share = 1.0f - std::pow(1.0f - f, 60.0f * simStep);
            float turned = have + Wrap((want - have) * engine::Rad2Deg) * engine::Deg2Rad * share;
            threat.dir = {std::cos(turned), std::sin(turned)};
          }
          threat.pos += threat.dir * threat.speed * simStep;
        }
        if (threat.gone) continue;
        // A rocket that comes at a big enemy from outside its launch bays
        // (its collider is live by then) destroys it: lure them there.
        if (threat.homing)
          for (const auto& big : bigEnemies) {
            float toBig = glm::length(threat.pos - big);
            if (toBig > 2.6f) threat.armed = true;
            if (threat.armed && toBig < 1.6f) {
              threat.gone = true;
              kills += 3.0f;
            }
          }
        if (threat.gone) continue;
        float d = (glm::length(threat.pos - p) - threat.radius) * threat.steepness;
        // Early danger matters more than danger the pilot can still dodge later.
        closest = std::min(closest, d + t * 0.4f);
      }
      // Rockets that meet each other are gone, and that is the point.
      for (std::size_t i = 0; i < sim.size(); ++i)
        for (std::size_t j = i + 1; j < sim.size(); ++j)
          if (sim[i].homing && sim[j].homing && !sim[i].gone && !sim[j].gone &&
              glm::length(sim[i].pos - sim[j].pos) < 0.7f) {
            sim[i].gone = sim[j].gone = true;
            kills += 1.0f - t / lookAhead * 0.5f;
          }
      for (const auto& coin : coins) coinGain = std::max(coinGain, 1.0f / (1.0f + glm::length(coin - p)));
    }
    float turn = Wrap(target - heading);
    float score = std::min(closest, 3.0f) * 4.0f + coinGain * 1.5f + kills * 1.0f;
    // A big enemy is destroyed by its own rockets: circle it just outside
    // its reach, so that it launches, and the rockets that chase the plane
    // round cut inside the circle and into it.
    if (!bigEnemies.empty()) {
      glm::vec2 from(planePos);
      glm::vec2 centre = bigEnemies.front();
      for (const auto& big : bigEnemies)
        if (glm::length(big - from) < glm::length(centre - from)) centre = big;
      glm::vec2 out = from - centre;
      float d = std::max(glm::length(out), 1e-3f);
      out /= d;
      glm::vec2 along = glm::vec2(-out.y, out.x) * turnSign;
      // With rockets on its tail the plane grazes the big enemy, and they
      // follow it through; with none it keeps to the edge of the bays' reach.
      float radius = threats.size() > bigEnemies.size() ? grazeRadius : orbitRadius;
      glm::vec2 want = glm::normalize(along - out * std::clamp((d - radius) / radius, -1.0f, 1.0f) * 1.5f);
      // The heading is the right axis, a quarter turn behind the nose.
      float orbitTarget = std::atan2(want.y, want.x) * engine::Rad2Deg - 90.0f;
      score -= std::abs(Wrap(target - orbitTarget)) * 0.02f;
    }
    // Keep turning the same way: chasing rockets then cross each other's paths.
    score -= std::abs(Wrap(turn - turnSign * 50.0f)) * 0.01f;
    // Settle rather than flicker between two equal choices.
    score -= std::abs(Wrap(target - lastChoice)) * 0.004f;
    if (score > bestScore) {
      bestScore = score;
      best = target;
    }
  }
  return best;
}

void Autopilot::Steer() {
  if (!isOn) return;
  session::GamePlayManager* manager = session::GamePlayManager::Instance();
  engine::Camera* camera = engine::Camera::main();
  if (!manager || !camera || !config::GameData::Instance().isRotate) {
    if (holding) backend.PointerUp();
    holding = false;
    return;
  }
  auto* zone = manager->mZone();
  if (!zone || !zone->player) return;
  engine::Transform& plane = zone->player->transform();
  glm::vec3 right = plane.right();
  float heading = std::atan2(right.y, right.x) * engine::Rad2Deg;
  glm::vec3 screen = camera->WorldToScreenPoint(plane.position());
  // Planning is the costly part; a fresh plan every few frames steers as
  // well, since the plane eases toward its target heading anyway.
  double now = world.time().time;
  if (!holding || now >= nextPlan) {
    lastChoice = ChooseHeading(glm::vec2(plane.position()), heading, config::GameData::Instance().playerMoveSpeed);
    nextPlan = now + replanEvery - 1e-6;
  }
  float choice = lastChoice;
  // Now and then change the turning sense, so the plane does not drift in
  // one tight circle for ever.
  if (now >= nextFlip) {
    turnSign = -turnSign;
    nextFlip = now + flipEvery;
  }
  float rad = choice * engine::Deg2Rad;
  glm::vec2 finger(screen.x + std::cos(rad) * fingerRadius, screen.y + std::sin(rad) * fingerRadius);
  glm::vec2 topLeft(finger.x, static_cast<float>(engine::Screen::height) - finger.y);
  if (!holding) {
    // Touching down at the heading's own angle makes the offset zero: from
    // then on the finger's angle is the target heading.
    float headingRad = heading * engine::Deg2Rad;
    glm::vec2 start(screen.x + std::cos(headingRad) * fingerRadius, screen.y + std::sin(headingRad) * fingerRadius);
    backend.PointerDown({start.x, static_cast<float>(engine::Screen::height) - start.y});
    holding = true;
    return;
  }
  backend.PointerMove(topLeft);
}

}  // namespace app
