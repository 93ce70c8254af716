#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/MathUtil.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/headless/Headless.h"
#include "session/FlightRecorder.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace app {
namespace {

constexpr float fingerRadius = 220.0f;  // logical pixels from the plane
constexpr float lookAhead = 2.4f;       // seconds played forward per candidate
constexpr float simStep = 0.08f;
constexpr int candidates = 16;
constexpr float orbitRadius = 2.9f;    // world units from a big enemy's centre, to be in reach of its bays
constexpr float grazeRadius = 2.3f;    // and to lead its rockets into it
constexpr float mineOrbitRadius = 2.2f;  // world units from a mine's centre
constexpr float dangerRadius = 1.1f;    // world units between centres that counts as a hit
constexpr double replanEvery = 1.0 / 10.0;  // seconds between plans, at any frame rate
constexpr double flipEvery = 15.0;         // seconds between changes of the turning sense


float Wrap(float degrees) {
  while (degrees > 180.0f) degrees -= 360.0f;
  while (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

// A mothership's step after the plane: `step` nearer, never inside `near`.
glm::vec2 Follow(glm::vec2 from, glm::vec2 plane, float step, float near) {
  glm::vec2 to = plane - from;
  float d = glm::length(to);
  if (d <= near || d < 1e-4f) return from;
  return from + to / d * std::min(step, d - near);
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
  std::vector<Threat>& threats = scratch.threats;
  threats.clear();
  // The rockets' own rule: each step the heading closes on the plane by a
  // share that depends on their speed, the same at any frame rate. Worked
  // out once, not in every step of every candidate.
  const float rocketTurn = config::GameConstants::GetRocketTurnFactor();
  auto shareAt = [&](float rocketSpeed) {
    const float f = std::clamp(rocketSpeed * engine::Time::fixedDeltaTime * data.rocketPace.turn * rocketTurn, 0.0f,
                               1.0f);
    return 1.0f - std::pow(1.0f - f, 60.0f * simStep);
  };
  const bool counter = data.currentGameMode == config::GameConstants::GameMode::Counter;
  auto add = [&](std::string_view tag, bool homing, float rocketSpeed, float radius, float steepness) {
    world.FindGameObjectsWithTag(tag, scratch.found);
    const float share = homing ? shareAt(rocketSpeed) : 0.0f;
    for (engine::GameObject* o : scratch.found) {
      glm::vec3 up = o->transform().up();
      glm::vec2 dir(up.x, up.y);
      if (glm::length(dir) < 1e-4f) dir = {0, 1};
      Threat threat{glm::vec2(o->transform().position()), glm::normalize(dir), rocketSpeed, homing, radius, steepness};
      threat.share = share;
      threat.red = tag == GameObjTags::RED_ROCKET_ENEMY;
      threat.mine = counter && tag == GameObjTags::RED_ENEMY;
      threats.push_back(threat);
    }
  };
  add(GameObjTags::ROCKET_ENEMY, true, data.rocketEnemyMoveSpeed, dangerRadius, 1.0f);
  // A big enemy stands still: the pilot may pass close, only not into it.
  // One that follows the plane is played forward following it.
  const float follow = data.bigEnemyBays.followSpeed;
  const float followNear = data.bigEnemyBays.followNear;
  add(GameObjTags::BIG_ENEMY, false, follow, 2.0f, 8.0f);
  add(GameObjTags::RED_ENEMY, false, 0.0f, 1.0f, 1.0f);
  // In Counter the red rockets are what the flight is for; elsewhere they
  // are left out of the plan, which costs nothing then.
  if (counter) add(GameObjTags::RED_ROCKET_ENEMY, true, data.redRocketEnemyMoveSpeed, 0.0f, 0.0f);
  std::vector<glm::vec2>& bigEnemies = scratch.bigEnemies;
  bigEnemies.clear();
  world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY, scratch.found);
  for (engine::GameObject* o : scratch.found) bigEnemies.emplace_back(o->transform().position());
  std::vector<glm::vec2>& coins = scratch.coins;
  coins.clear();
  world.FindGameObjectsWithTag(GameObjTags::COIN_TAG, scratch.found);
  for (engine::GameObject* o : scratch.found) coins.emplace_back(o->transform().position());

  const float planeShare = std::min(1.0f, data.playerRotationSpeed * simStep);
  constexpr float meetSquared = 0.7f * 0.7f;

  // The most a play can still gain: a coin's pull, and a kill for every
  // rocket left (three for each big enemy it could fly into, one for each
  // pair that could meet).
  const float coinMost = coins.empty() ? 0.0f : 1.5f;
  // In Counter an ordinary rocket is worth most flown into a mine, and
  // one into a red rocket lays the mine.
  constexpr float redGain = 3.0f;
  constexpr float mineGain = 5.0f;
  const float killsPerRocket =
      counter ? mineGain : bigEnemies.empty() ? 0.5f : 3.0f * static_cast<float>(bigEnemies.size());

  // A big enemy is destroyed by its own rockets: circle it just outside
  // its reach, so that it launches, and the rockets that chase the plane
  // round cut inside the circle and into it.
  // In Counter a mine is the same kind of target, circled closer: the
  // rockets on the plane's tail cut inside and fly into it.
  std::vector<glm::vec2>& mines = scratch.mines;
  mines.clear();
  if (counter)
    for (const Threat& threat : threats)
      if (threat.mine) mines.push_back(threat.pos);
  const std::vector<glm::vec2>& targets = bigEnemies.empty() ? mines : bigEnemies;
  std::optional<float> orbitTarget;
  if (!targets.empty()) {
    glm::vec2 from(planePos);
    glm::vec2 centre = targets.front();
    for (const auto& big : targets)
      if (glm::length(big - from) < glm::length(centre - from)) centre = big;
    glm::vec2 out = from - centre;
    float d = std::max(glm::length(out), 1e-3f);
    out /= d;
    glm::vec2 along = glm::vec2(-out.y, out.x) * turnSign;
    // With rockets on its tail the plane grazes the big enemy, and they
    // follow it through; with none it keeps to the edge of the bays' reach.
    float radius = !bigEnemies.empty() ? (threats.size() > bigEnemies.size() ? grazeRadius : orbitRadius)
                                       : mineOrbitRadius;
    glm::vec2 want = glm::normalize(along - out * std::clamp((d - radius) / radius, -1.0f, 1.0f) * 1.5f);
    // The heading is the right axis, a quarter turn behind the nose.
    orbitTarget = std::atan2(want.y, want.x) * engine::Rad2Deg - 90.0f;
  }

  float best = heading;
  float bestScore = -1e9f;
  std::vector<Threat>& sim = scratch.sim;
  std::vector<glm::vec2>& simBigs = scratch.simBigs;
  for (int c = 0; c < candidates; ++c) {
    float target = heading + 360.0f * static_cast<float>(c) / candidates;
    // The preferences below only lower a score; what they take is known
    // before the play, so a play that can no longer beat the best so far
    // is left early (it could not have been chosen).
    const Preference preference = Prefer(target, heading, orbitTarget);
    const float penalties = preference.orbit + preference.turn + preference.settle;
    glm::vec2 p = planePos;
    float h = heading;
    sim = threats;
    simBigs = bigEnemies;
    float closest = 1e9f;
    float coinGain = 0.0f;
    float kills = 0.0f;
    bool beaten = false;
    // The rockets that can still be lost in this play (homing, not red, not
    // gone), kept up to date as they go.
    std::size_t rocketsLeft = 0;
    for (const auto& threat : sim) rocketsLeft += threat.homing && !threat.red;
    auto lose = [&](Threat& threat) {
      rocketsLeft -= threat.homing && !threat.red && !threat.gone;
      threat.gone = true;
    };
    for (float t = 0; t < lookAhead && !beaten; t += simStep) {
      h += Wrap(target - h) * planeShare;
      // The plane's heading is its right axis; it flies along its nose (up),
      // a quarter turn further round.
      float hs = std::sin(h * engine::Deg2Rad);
      float hc = std::cos(h * engine::Deg2Rad);
      glm::vec2 nose(-hs, hc);
      p += nose * speed * simStep;
      if (follow > 0.0f)
        for (auto& big : simBigs) big = Follow(big, p, follow * simStep, followNear);
      for (auto& threat : sim) {
        // A rocket gone in this play no longer counts, so it is not flown on.
        if (threat.gone) continue;
        if (threat.homing && threat.speed > 0.0f) {
          // Turning by a share of the angle to the plane, done on the unit
          // vectors: the angle between them comes from one arctangent, and
          // the turn is a rotation by its share.
          glm::vec2 to = p - threat.pos;
          float cross = threat.dir.x * to.y - threat.dir.y * to.x;
          float dot = threat.dir.x * to.x + threat.dir.y * to.y;
          if (cross != 0.0f || dot < 0.0f) {
            float turn = std::atan2(cross, dot) * threat.share;
            float s = std::sin(turn);
            float co = std::cos(turn);
            threat.dir = {threat.dir.x * co - threat.dir.y * s, threat.dir.x * s + threat.dir.y * co};
          }
          threat.pos += threat.dir * threat.speed * simStep;
        } else if (threat.speed > 0.0f) {
          threat.pos = Follow(threat.pos, p, threat.speed * simStep, followNear);
        }
        // A rocket that comes at a big enemy from outside its launch bays
        // (its collider is live by then) destroys it: lure them there.
        // A red rocket is harmless to the plane.
        if (threat.red) continue;
        if (threat.homing)
          for (const auto& big : simBigs) {
            glm::vec2 d = threat.pos - big;
            float toBig = d.x * d.x + d.y * d.y;
            if (toBig > 2.6f * 2.6f) threat.armed = true;
            if (threat.armed && toBig < 1.6f * 1.6f) {
              lose(threat);
              kills += 3.0f;
            }
          }
        if (threat.gone) continue;
        float d = (glm::length(threat.pos - p) - threat.radius) * threat.steepness;
        // Early danger matters more than danger the pilot can still dodge later.
        closest = std::min(closest, d + t * 0.4f);
      }
      // Rockets that meet each other are gone, and that is the point.
      for (std::size_t i = 0; i < sim.size() && !counter; ++i) {
        if (!sim[i].homing || sim[i].gone) continue;
        for (std::size_t j = i + 1; j < sim.size(); ++j) {
          if (!sim[j].homing || sim[j].gone) continue;
          glm::vec2 d = sim[i].pos - sim[j].pos;
          if (d.x * d.x + d.y * d.y < meetSquared) {
            lose(sim[i]);
            lose(sim[j]);
            kills += 1.0f - t / lookAhead * 0.5f;
            break;
          }
        }
      }
      // In Counter a rocket may also meet a red rocket or a mine.
      for (std::size_t i = 0; i < sim.size() && counter; ++i) {
        if (!sim[i].homing || sim[i].gone || sim[i].red) continue;
        for (std::size_t j = 0; j < sim.size(); ++j) {
          Threat& other = sim[j];
          if (j == i || other.gone || !(other.homing || other.mine) || (j < i && !other.red && !other.mine)) continue;
          glm::vec2 d = sim[i].pos - other.pos;
          if (d.x * d.x + d.y * d.y < meetSquared) {
            lose(sim[i]);
            lose(other);
            const float worth = other.mine ? mineGain : other.red ? redGain : 1.0f;
            kills += worth * (1.0f - t / lookAhead * 0.5f);
            break;
          }
        }
      }
      for (const auto& coin : coins) coinGain = std::max(coinGain, 1.0f / (1.0f + glm::length(coin - p)));
      // The nearest miss only gets nearer along a play, and the gains are
      // capped; the margin covers rounding.
      const float most = std::min(closest, 3.0f) * 4.0f + coinMost + kills +
                         killsPerRocket * static_cast<float>(rocketsLeft) - penalties + 0.01f;
      beaten = most <= bestScore;
    }
    if (beaten) continue;
    float score = std::min(closest, 3.0f) * 4.0f + coinGain * 1.5f + kills * 1.0f;
    score -= preference.orbit;
    score -= preference.turn;
    score -= preference.settle;
    if (score > bestScore) {
      bestScore = score;
      best = target;
    }
  }
  return best;
}

Autopilot::Preference Autopilot::Prefer(float target, float heading, std::optional<float> orbitTarget) const {
  Preference p;
  // A light pull only: with rockets faster than the plane and turning wide,
  // what lures them into a target is a pass at it broken off late, which
  // the plan finds for itself; a strong pull held the plane circling
  // where the rockets swing round outside.
  if (orbitTarget) p.orbit = std::abs(Wrap(target - *orbitTarget)) * 0.002f;
  // Keep turning the same way: chasing rockets then cross each other's paths.
  float turn = Wrap(target - heading);
  p.turn = std::abs(Wrap(turn - turnSign * 50.0f)) * 0.01f;
  // Settle rather than flicker between two equal choices.
  p.settle = std::abs(Wrap(target - lastChoice)) * 0.004f;
  return p;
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
  // Steered by the autopilot, the flight is no one's best.
  session::FlightRecorder::Get().NoteAssisted();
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
