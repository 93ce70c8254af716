// skydart_feel: one flight of the real game, headless, under one scripted
// player, measured the way a player would judge it: how long the plane
// lived, what it scored, what it earned, and (in Enemies) how close the big
// enemy came in the opening seconds. It prints one JSON line. bench/feel.py
// runs it over seeds, planes, players and frame rates and prints the table.
//
//   skydart_feel --player none|novice|autopilot --seed N [--plane P]
//                [--fps F] [--mode None|Trail|Counter|Waves|Enemies]
//                [--goal G] [--limit SECONDS]
//
// The players:
//   none       never touches the screen;
//   novice     holds a finger about 200 px from the plane and sweeps it
//              round at a random 60-240 degrees a second, reversing every
//              0.5-2 s (its own random source, seeded from --seed);
//   autopilot  the game's own autopilot, a skilled player.
// --goal sets the stored goal of the challenge played (a level above the
// first). The flight ends when the session does, or after --limit seconds
// of play (default 300).

#include <cmath>
#include <cstdlib>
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
};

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
    else return false;
  }
  return (argc % 2) == 1 && (args.player == "none" || args.player == "novice" || args.player == "autopilot");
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

std::string Fmt(const glm::vec2& p) {
  std::ostringstream s;
  s << p.x << " " << p.y;
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::cerr << "usage: skydart_feel --player none|novice|autopilot --seed N [--plane P] [--fps F] [--mode M] "
                 "[--goal G] [--limit S]\n";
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
        ended = true;
        end = now;
        complete = data.isRotate ? false : plane.gameObject().activeSelf();
        if (complete) cause = "goal";
        if (data.isRotate) cause = "limit";
        return;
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
      if (args.player == "novice" && plane.gameObject().activeInHierarchy()) {
        engine::Camera* camera = engine::Camera::main();
        glm::vec2 screen(camera->WorldToScreenPoint(plane.position()));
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
              {"nearestBigIn3s", std::isfinite(nearestBig) ? nlohmann::json(std::round(nearestBig * 100) / 100)
                                                          : nlohmann::json(nullptr)}};
  }
  engine::PrefStore::Get().Close();
  std::filesystem::remove_all(prefsDir);
  std::cout << result.dump() << std::endl;
  return 0;
}
