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
constexpr float lookAhead = 1.6f;       // seconds played forward per candidate
constexpr float simStep = 0.08f;
constexpr int candidates = 24;
constexpr float dangerRadius = 1.1f;    // world units between centres that counts as a hit
constexpr long long replanFrames = 4;

struct Threat {
  glm::vec2 pos;
  glm::vec2 dir;
  float speed;
  bool homing;
  float radius;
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
  auto add = [&](const std::string& tag, bool homing, float rocketSpeed, float radius) {
    for (engine::GameObject* o : world.FindGameObjectsWithTag(tag)) {
      glm::vec3 up = o->transform().up();
      glm::vec2 dir(up.x, up.y);
      if (glm::length(dir) < 1e-4f) dir = {0, 1};
      threats.push_back({glm::vec2(o->transform().position()), glm::normalize(dir), rocketSpeed, homing, radius});
    }
  };
  add(GameObjTags::ROCKET_ENEMY, true, data.rocketEnemyMoveSpeed, dangerRadius);
  add(GameObjTags::BIG_ENEMY, false, 0.0f, 2.0f);
  add(GameObjTags::RED_ENEMY, false, 0.0f, 1.0f);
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
    for (float t = 0; t < lookAhead; t += simStep) {
      h += Wrap(target - h) * std::min(1.0f, data.playerRotationSpeed * simStep);
      glm::vec2 dir(std::cos(h * engine::Deg2Rad), std::sin(h * engine::Deg2Rad));
      // The plane's heading is its right axis; it flies along its nose (up),
      // a quarter turn further round.
      glm::vec2 nose(-dir.y, dir.x);
      p += nose * speed * simStep;
      for (auto& threat : sim) {
        if (threat.homing) {
          glm::vec2 to = p - threat.pos;
          if (glm::length(to) > 1e-4f) threat.dir = glm::normalize(threat.dir + glm::normalize(to) * 0.6f);
          threat.pos += threat.dir * threat.speed * simStep;
        }
        float d = glm::length(threat.pos - p) - threat.radius;
        // Early danger matters more than danger the pilot can still dodge later.
        closest = std::min(closest, d + t * 0.4f);
      }
      for (const auto& coin : coins) coinGain = std::max(coinGain, 1.0f / (1.0f + glm::length(coin - p)));
    }
    float turn = Wrap(target - heading);
    float score = std::min(closest, 3.0f) * 4.0f + coinGain * 1.5f;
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
  if (!holding || world.time().frameCount % replanFrames == 0)
    lastChoice = ChooseHeading(glm::vec2(plane.position()), heading, config::GameData::Instance().playerMoveSpeed);
  float choice = lastChoice;
  // Now and then change the turning sense, so the plane does not drift in
  // one tight circle for ever.
  if (world.time().frameCount % 900 == 0) turnSign = -turnSign;
  float rad = choice * engine::Deg2Rad;
  glm::vec2 finger(screen.x + std::cos(rad) * fingerRadius, screen.y + std::sin(rad) * fingerRadius);
  glm::vec2 topLeft(finger.x, static_cast<float>(engine::Screen::height) - finger.y);
  if (!holding) {
    // Touching down at the heading's own angle makes the offset zero: from
    // then on the finger's angle is the target heading.
    float now = heading * engine::Deg2Rad;
    glm::vec2 start(screen.x + std::cos(now) * fingerRadius, screen.y + std::sin(now) * fingerRadius);
    backend.PointerDown({start.x, static_cast<float>(engine::Screen::height) - start.y});
    holding = true;
    return;
  }
  backend.PointerMove(topLeft);
}

}  // namespace app
