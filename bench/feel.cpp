// skydart_feel: one flight of the real game, headless, under one scripted
// player, measured the way a player would judge it: how long the plane
// lived, what it scored, what it earned, and (in Enemies) how close the big
// enemy came in the opening seconds. It prints one JSON line (for the threat
// that ended the flight: its age, its time on screen, and its bearing off the
// nose and distance where it came into view). bench/feel.py
// runs it over seeds, planes, players and frame rates and prints the table.
//
//   skydart_feel --player P --seed N [--plane P]
//                [--fps F] [--mode None|Trail|Counter|Waves|Enemies]
//                [--goal G] [--limit SECONDS] [--amp DEG] [--period S] [--rate DEG/S]
//
// The players:
//   none       never touches the screen;
//   novice     the random sweeper: holds a finger about 200 px from the
//              plane and sweeps it round at a random 60-240 degrees a second,
//              reversing every 0.5-2 s (its own random source, seeded from
//              --seed);
//   zigzag     blind: +-amp degrees about its first course, switching every
//              period seconds, never looking;
//   circle     blind: a steady turn at rate degrees a second;
//   weak, medium, good
//              reactive players: they see only what is inside the camera's
//              view, through the driver's threat ledger, as it was a
//              reaction time ago (0.40, 0.30, 0.18 s), and turn hard across
//              the path of the rocket that threatens them soonest, with aim
//              noise; with nothing coming they drift toward coins and weave
//              to draw their chasers across each other. Their finger is held
//              about 200 px from the plane and moves no faster than a hand;
//   autopilot  the game's own autopilot, a skilled player.
// --goal sets the stored goal of the challenge played (a level above the
// first). The flight ends when the session does, or after --limit seconds
// of play (default 300).

#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"
#include "app/ThreatLedger.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "config/PrefsKey.h"
#include "engine/Camera.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/prefs/PrefStore.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace {

struct Args {
  std::string player = "none";
  unsigned long long seed = 1;
  int plane = 0;
  int fps = 60;
  std::string mode = "None";
  int goal = 0;
  double limit = 300.0;
  float amp = 45.0f;
  float period = 1.0f;
  float rate = 120.0f;
};

bool KnownPlayer(const std::string& p) {
  for (const char* known : {"none", "novice", "autopilot", "zigzag", "circle", "weak", "medium", "good"})
    if (p == known) return true;
  return false;
}

bool Parse(int argc, char** argv, Args& args) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    std::string value = argv[i + 1];
    if (flag == "--player") args.player = value;
    else if (flag == "--seed") args.seed = std::stoull(value);
    else if (flag == "--plane") args.plane = std::stoi(value);
    else if (flag == "--fps") args.fps = std::stoi(value);
    else if (flag == "--mode") args.mode = value;
    else if (flag == "--goal") args.goal = std::stoi(value);
    else if (flag == "--limit") args.limit = std::stod(value);
    else if (flag == "--amp") args.amp = std::stof(value);
    else if (flag == "--period") args.period = std::stof(value);
    else if (flag == "--rate") args.rate = std::stof(value);
    else return false;
  }
  return (argc % 2) == 1 && KnownPlayer(args.player);
}

// The novice of the brief: a finger circling the plane at a changing pace.
class Novice {
 public:
  explicit Novice(unsigned long long seed) : random(static_cast<std::mt19937::result_type>(seed * 7919 + 17)) {}

  // The finger for this frame, in top-left screen pixels, or nothing before
  // the plane is in play.
  glm::vec2 Finger(float dt, glm::vec2 planeScreen) {
    left -= dt;
    if (left <= 0.0f) {
      direction = -direction;
      pace = std::uniform_real_distribution<float>(60.0f, 240.0f)(random);
      left = std::uniform_real_distribution<float>(0.5f, 2.0f)(random);
    }
    angle += direction * pace * dt;
    float rad = angle * engine::Deg2Rad;
    glm::vec2 bottomLeft = planeScreen + glm::vec2(std::cos(rad), std::sin(rad)) * radius;
    return {bottomLeft.x, static_cast<float>(engine::Screen::height) - bottomLeft.y};
  }

  void Start(float heading) {
    angle = heading;
    direction = std::uniform_int_distribution<int>(0, 1)(random) ? 1.0f : -1.0f;
    pace = std::uniform_real_distribution<float>(60.0f, 240.0f)(random);
    left = std::uniform_real_distribution<float>(0.5f, 2.0f)(random);
  }

 private:
  std::mt19937 random;
  float radius = 200.0f;
  float angle = 0.0f;
  float direction = 1.0f;
  float pace = 120.0f;
  float left = 1.0f;
};

float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

glm::vec2 Along(float degrees) {
  float r = degrees * engine::Deg2Rad;
  return {std::cos(r), std::sin(r)};
}

// A finger held a fixed distance from the plane: its angle about the plane
// is the heading the plane turns to (it touches down at the plane's own
// heading), and it moves round no faster than a hand does.
struct HeldFinger {
  float radius = 200.0f;
  float handDegreesPerSecond = 600.0f;
  float angle = 0.0f;

  glm::vec2 Toward(float wanted, float dt, glm::vec2 planeScreen) {
    float step = handDegreesPerSecond * dt;
    angle += std::clamp(Wrap(wanted - angle), -step, step);
    glm::vec2 bottomLeft = planeScreen + Along(angle) * radius;
    return {bottomLeft.x, static_cast<float>(engine::Screen::height) - bottomLeft.y};
  }
};

// A blind pattern: a zig-zag about the first course, or a steady circle.
class Blind {
 public:
  Blind(bool zigzag, float amplitude, float switchEvery, float degreesPerSecond)
      : isZigzag(zigzag), amp(amplitude), period(switchEvery), rate(degreesPerSecond) {}

  void Start(float heading) {
    course = heading;
    wanted = heading + (isZigzag ? amp : 0.0f);
    finger.angle = heading;
    clock = 0.0f;
  }

  glm::vec2 Finger(float dt, glm::vec2 planeScreen) {
    clock += dt;
    if (isZigzag)
      wanted = course + (static_cast<int>(clock / period) % 2 == 0 ? amp : -amp);
    else
      wanted += rate * dt;
    finger.handDegreesPerSecond = std::max(600.0f, std::abs(rate) * 1.5f);
    return finger.Toward(wanted, dt, planeScreen);
  }

 private:
  bool isZigzag;
  float amp, period, rate;
  float course = 0.0f;
  float wanted = 0.0f;
  float clock = 0.0f;
  HeldFinger finger;
};

// A player who watches the screen and reacts, a reaction time late.
class Reactive {
 public:
  struct Skill {
    float reaction;      // seconds between seeing and acting
    float noise;         // degrees of aim error, standard deviation
    float horizon;       // seconds ahead a collision course alarms it
    float handSpeed;     // degrees a second the finger moves round the plane
    float weave;         // degrees a second of turn with nothing coming
    float coinReach;     // world units it goes out of its way for a coin
  };
  static Skill Of(const std::string& level) {
    if (level == "weak") return {0.40f, 25.0f, 1.3f, 360.0f, 35.0f, 3.0f};
    if (level == "medium") return {0.30f, 15.0f, 1.3f, 480.0f, 35.0f, 3.0f};
    return {0.18f, 8.0f, 1.3f, 600.0f, 35.0f, 3.0f};
  }

  Reactive(const Skill& level, unsigned long long seed)
      : skill(level), random(static_cast<std::mt19937::result_type>(seed * 104729 + 3)) {
    finger.handDegreesPerSecond = level.handSpeed;
  }

  void Start(float heading) {
    finger.angle = heading;
    wanted = heading;
  }

  // Called every frame with what is on screen now; acts on what was on
  // screen a reaction time ago.
  glm::vec2 Finger(double now, float dt, glm::vec2 planeScreen, glm::vec2 planePos, float heading,
                   float planeSpeed, float rocketSpeed, const app::ThreatLedger& ledger) {
    Snapshot snap{now, planePos, heading, {}};
    for (const auto& t : ledger.threats())
      if (ledger.view().Contains(t.position)) snap.seen.push_back(t);
    history.push_back(std::move(snap));
    while (history.size() > 1 && history[1].time <= now - skill.reaction) history.pop_front();
    if (now >= nextDecision - 1e-6 && history.front().time <= now - skill.reaction + 1e-6) {
      Decide(history.front(), planeSpeed, rocketSpeed);
      // A decision every tenth of a second of game time, on the same beat at
      // any frame rate: counted from the last decision's frame, a beat that
      // falls between frames waits for the next one, so at 144 fps the
      // player decided every 15 frames (0.104 s) and at 60 every 6 (0.100).
      nextDecision += decisionEvery;
      if (nextDecision <= now) nextDecision = now + decisionEvery;
    }
    return finger.Toward(wanted, dt, planeScreen);
  }

 private:
  struct Snapshot {
    double time;
    glm::vec2 plane;
    float heading;
    std::vector<app::ThreatLedger::Threat> seen;
  };

  void Decide(const Snapshot& s, float planeSpeed, float rocketSpeed) {
    using Kind = app::ThreatLedger::Kind;
    glm::vec2 vPlane = Along(s.heading + 90.0f) * planeSpeed;
    const app::ThreatLedger::Threat* worst = nullptr;
    float soonest = skill.horizon;
    for (const auto& t : s.seen) {
      if (t.kind == Kind::Coin || t.kind == Kind::RedRocket) continue;
      float radius = t.kind == Kind::BigEnemy ? 2.2f : t.kind == Kind::Mine ? 1.0f : 0.8f;
      glm::vec2 vThreat = t.kind == Kind::Rocket ? Along(t.heading + 90.0f) * rocketSpeed : glm::vec2(0.0f);
      glm::vec2 p = t.position - s.plane;
      glm::vec2 v = vThreat - vPlane;
      float vv = glm::dot(v, v);
      float tca = vv > 1e-6f ? -glm::dot(p, v) / vv : 0.0f;
      if (tca < 0.0f) tca = 0.0f;
      float miss = glm::length(p + v * tca);
      if (glm::length(p) < radius) tca = 0.0f;
      if (miss < radius + 0.6f && tca < soonest) {
        soonest = tca;
        worst = &t;
      }
    }
    std::normal_distribution<float> aim(0.0f, skill.noise);
    if (worst) {
      // Hard across its path: fly at right angles to it, out to the side of
      // its line the plane is already on.
      glm::vec2 p = s.plane - worst->position;
      glm::vec2 dir = worst->kind == Kind::Rocket ? Along(worst->heading + 90.0f) : glm::normalize(-p + glm::vec2(1e-4f));
      float side = dir.x * p.y - dir.y * p.x;
      if (std::abs(side) < 0.05f) side = turnSense;
      glm::vec2 across = side > 0 ? glm::vec2(-dir.y, dir.x) : glm::vec2(dir.y, -dir.x);
      float nose = std::atan2(across.y, across.x) * engine::Rad2Deg;
      wanted = s.heading + Wrap(nose - 90.0f - s.heading) + aim(random);
      return;
    }
    // Nothing coming: a coin in reach, else a steady weave that draws the
    // chasers across each other.
    const app::ThreatLedger::Threat* coin = nullptr;
    float nearest = skill.coinReach;
    for (const auto& t : s.seen)
      if (t.kind == Kind::Coin && glm::distance(t.position, s.plane) < nearest) {
        nearest = glm::distance(t.position, s.plane);
        coin = &t;
      }
    if (coin) {
      glm::vec2 to = coin->position - s.plane;
      wanted = s.heading + Wrap(std::atan2(to.y, to.x) * engine::Rad2Deg - 90.0f - s.heading) + aim(random) * 0.5f;
      return;
    }
    sinceFlip += static_cast<float>(decisionEvery);
    if (sinceFlip > 6.0f) {
      sinceFlip = 0.0f;
      turnSense = -turnSense;
    }
    wanted = s.heading + turnSense * skill.weave * 0.2f + aim(random) * 0.3f;
  }

  Skill skill;
  std::mt19937 random;
  HeldFinger finger;
  std::deque<Snapshot> history;
  static constexpr double decisionEvery = 0.1;
  double nextDecision = 0.0;
  float wanted = 0.0f;
  float turnSense = 1.0f;
  float sinceFlip = 0.0f;
};

std::string Fmt(const glm::vec2& p) {
  std::ostringstream s;
  s << p.x << " " << p.y;
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::cerr << "usage: skydart_feel --player none|novice|zigzag|circle|weak|medium|good|autopilot --seed N\n"
                 "                    [--plane P] [--fps F] [--mode M] [--goal G] [--limit S]\n"
                 "                    [--amp DEG] [--period S] [--rate DEG/S]\n";
    return 2;
  }
  engine::Log::SetEcho(false);
  engine::Device::Install(std::make_unique<engine::QuietDevice>());
  auto prefsDir = std::filesystem::temp_directory_path() /
                  ("skydart-feel-" + std::to_string(::getpid()) + "-" + std::to_string(args.seed));
  std::filesystem::remove_all(prefsDir);

  app::Options options;
  options.headless = true;
  options.prefsDir = prefsDir.string();
  options.seed = args.seed;
  options.fps = args.fps;

  nlohmann::json result;
  {
    engine::World world;
    world.MakeCurrent();
    if (std::string error = app::StartGame(world, options); !error.empty()) {
      std::cerr << "skydart_feel: " << error << "\n";
      return 1;
    }
    std::ostringstream out;
    std::ostringstream err;
    app::HeadlessDriver driver(world, options, out, err);
    config::GameData& data = config::GameData::Instance();
    auto run = [&](const std::string& line) {
      if (!driver.Execute(line, 1)) {
        std::cerr << "skydart_feel: " << line << ": " << err.str() << "\n";
        std::exit(1);
      }
    };
    // Every plane is flown as if unlocked and selected in the hangar.
    run("pref-set SELECTED_PLANE_KEY " + std::to_string(args.plane));
    run("mode " + args.mode);
    if (args.goal > 0) {
      const char* key = args.mode == "Trail"     ? "TRIAL_TIME_KEY"
                        : args.mode == "Counter" ? "COUNTER_KEY"
                        : args.mode == "Waves"   ? "WAVES_KEY"
                                                 : "ENEMIES_KEY";
      run(std::string("pref-set ") + key + " " + std::to_string(args.goal));
    }
    if (args.player == "autopilot") run("autopilot on");

    Novice novice(args.seed);
    Blind blind(args.player == "zigzag", args.amp, args.period, args.rate);
    const bool reactive = args.player == "weak" || args.player == "medium" || args.player == "good";
    Reactive human(Reactive::Of(args.player), args.seed);
    const app::ThreatLedger& ledger = driver.threatLedger();
    // How long each threat has been in view without a break, and what the
    // field looked like a frame before the hit (the rocket that hit is gone
    // by the frame after).
    std::map<int, double> inViewSince;
    // Where each threat in view came into it: its bearing off the plane's
    // nose (degrees, 0 dead ahead) and its distance then.
    std::map<int, std::pair<float, float>> cameIn;
    std::vector<app::ThreatLedger::Threat> before;
    nlohmann::json killer = nullptr;
    float headingAtEnd = 0.0f;
    bool live = false;
    bool ended = false;
    bool holding = false;
    double start = 0.0;
    double end = 0.0;
    bool complete = false;
    std::string cause = "limit";
    std::vector<int> scoreByMinute;
    std::vector<int> rocketsByMinute;
    double nearestBig = std::numeric_limits<double>::infinity();
    int mostRockets = 0;

    session::GamePlayManager* manager = session::GamePlayManager::Instance();
    session::GamePlayZone& zone = *manager->mZone();
    engine::Transform& plane = zone.player->transform();

    driver.SetBeforeFrame([&] {
      if (ended) return;
      double now = world.time().time;
      for (const auto& line : engine::Log::TakeLines()) {
        if (line.text.find(":Player Big Collide:") != std::string::npos) cause = "big_enemy";
        else if (line.text.find(":Collide Rocket:") != std::string::npos) cause = "rocket";
        else if (line.text.find(":Collide Red Enemy:") != std::string::npos) cause = "red_enemy";
      }
      if (!live) {
        if (!data.isRotate) return;
        live = true;
        start = now;
      }
      double t = now - start;
      if (!data.isRotate || t >= args.limit) {
        if (!data.isRotate && cause != "goal") {
          // The threat that ended the flight: the nearest rocket, mine or big
          // enemy a frame before.
          glm::vec2 at(plane.position());
          const app::ThreatLedger::Threat* hit = nullptr;
          for (const auto& th : before)
            if (th.kind != app::ThreatLedger::Kind::Coin && th.kind != app::ThreatLedger::Kind::RedRocket &&
                (!hit || glm::distance(th.position, at) < glm::distance(hit->position, at)))
              hit = &th;
          if (hit) {
            auto since = inViewSince.find(hit->id);
            double shown = since == inViewSince.end() ? 0.0 : now - since->second;
            killer = {{"kind", app::ThreatLedger::KindName(hit->kind)},
                      {"age", std::round(hit->age * 1000.0) / 1000.0},
                      {"onScreen", std::round(shown * 1000.0) / 1000.0},
                      {"armed", hit->armed},
                      {"cameInBearing", cameIn.count(hit->id) ? std::round(cameIn[hit->id].first) : 0.0},
                      {"cameInDistance",
                       cameIn.count(hit->id) ? std::round(cameIn[hit->id].second * 100.0) / 100.0 : 0.0},
                      {"distance", std::round(glm::distance(hit->position, at) * 100.0) / 100.0}};
          }
        }
        ended = true;
        end = now;
        complete = data.isRotate ? false : plane.gameObject().activeSelf();
        if (complete) cause = "goal";
        if (data.isRotate) cause = "limit";
        return;
      }
      {
        glm::vec3 right = plane.right();
        headingAtEnd = std::atan2(right.y, right.x) * engine::Rad2Deg;
      }
      before = ledger.threats();
      for (auto it = inViewSince.begin(); it != inViewSince.end();) {
        bool shown = false;
        for (const auto& th : before)
          if (th.id == it->first && ledger.view().Contains(th.position)) shown = true;
        if (!shown) cameIn.erase(it->first);
        it = shown ? std::next(it) : inViewSince.erase(it);
      }
      for (const auto& th : before)
        if (ledger.view().Contains(th.position) && inViewSince.try_emplace(th.id, now).second) {
          glm::vec2 to = th.position - glm::vec2(plane.position());
          float bearing = Wrap(std::atan2(to.y, to.x) * engine::Rad2Deg - 90.0f - headingAtEnd);
          cameIn[th.id] = {bearing, glm::length(to)};
        }
      auto minute = static_cast<std::size_t>(t / 60.0);
      if (scoreByMinute.size() <= minute) {
        scoreByMinute.push_back(zone.sessionScore);
        rocketsByMinute.push_back(0);
      }
      int rockets = static_cast<int>(world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY).size());
      mostRockets = std::max(mostRockets, rockets);
      rocketsByMinute[minute] = std::max(rocketsByMinute[minute], rockets);
      if (t <= 3.0)
        for (engine::GameObject* big : world.FindGameObjectsWithTag(config::GameObjTags::BIG_ENEMY))
          nearestBig = std::min(nearestBig, static_cast<double>(glm::distance(glm::vec2(big->transform().position()),
                                                                             glm::vec2(plane.position()))));
      if (args.player != "none" && args.player != "autopilot" && plane.gameObject().activeInHierarchy()) {
        engine::Camera* camera = engine::Camera::main();
        glm::vec2 screen(camera->WorldToScreenPoint(plane.position()));
        float dt = world.time().deltaTime;
        if (args.player != "novice") {
          glm::vec3 right = plane.right();
          float heading = std::atan2(right.y, right.x) * engine::Rad2Deg;
          if (!holding) {
            if (reactive) human.Start(heading);
            else blind.Start(heading);
          }
          glm::vec2 finger = reactive ? human.Finger(now, holding ? dt : 0.0f, screen, glm::vec2(plane.position()),
                                                     heading, data.playerMoveSpeed, data.rocketEnemyMoveSpeed, ledger)
                                      : blind.Finger(holding ? dt : 0.0f, screen);
          run(std::string(holding ? "pointer move " : "pointer down ") + Fmt(finger));
          holding = true;
          return;
        }
        if (!holding) {
          glm::vec3 right = plane.right();
          novice.Start(std::atan2(right.y, right.x) * engine::Rad2Deg);
          run("pointer down " + Fmt(novice.Finger(0.0f, screen)));
          holding = true;
        } else {
          run("pointer move " + Fmt(novice.Finger(world.time().deltaTime, screen)));
        }
      }
    });

    run("press OnPlayBtnClicked");
    double frame = 1.0 / args.fps;
    while (!ended) run("frames " + std::to_string(std::max(1, static_cast<int>(1.0 / frame))));
    double survived = end - start;
    result = {{"player", args.player},
              {"seed", args.seed},
              {"plane", args.plane},
              {"fps", args.fps},
              {"mode", args.mode},
              {"goal", args.goal},
              {"survived", std::round(survived * 1000.0) / 1000.0},
              {"complete", complete},
              {"cause", cause},
              {"score", zone.sessionScore},
              {"kills", zone.enemyKillCounter},
              {"bigKills", zone.bigEnemyKillCounter},
              {"coins", zone.sessionCoinCounter},
              {"mostRockets", mostRockets},
              {"scoreByMinute", scoreByMinute},
              {"rocketsByMinute", rocketsByMinute},
              {"killer", killer},
              {"headingAtEnd", std::round(headingAtEnd * 10.0f) / 10.0f},
              {"nearestBigIn3s", std::isfinite(nearestBig) ? nlohmann::json(std::round(nearestBig * 100) / 100)
                                                          : nlohmann::json(nullptr)}};
  }
  engine::PrefStore::Get().Close();
  std::filesystem::remove_all(prefsDir);
  std::cout << result.dump() << std::endl;
  return 0;
}
