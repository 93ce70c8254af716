// The cost of a busy session, without drawing.
//
// BM_RocketFrame/N: one frame (logic and one physics step) with N live
// rockets made from the game's own template, smoke trails and all. Each
// rocket homes on an anchor of its own, on a wide grid, so the rockets circle
// apart and stay alive rather than meeting and blowing up at once. The frame
// time is 0.02 s, so every frame carries exactly one fixed step, as five of
// six frames at 60 Hz do. In the same run, and interleaved with it, the floor:
// a bare Box2D step with N dynamic sensor bodies of the same traced pieces,
// moving at rocket speed. Counters: `bare_step_us`, `ratio` (frame over
// floor; goal at most 3), `pct_of_60Hz_frame` (goal under 3.5 % at 200).
//
// BM_SteadyFlight: the real game scene in free play, the plane flying on
// with no input after the opening wave, one 60 Hz frame per iteration.
// `allocs_per_frame` counts C++ heap allocations over every frame and
// `steady_allocs_per_frame` over the frames in which no object came or went
// (goal: 0; spawns and explosions build objects, which allocates).
// BM_EnemiesFlight: the same in the Enemies challenge, with three big enemies.
//
// BM_FreePlayAutopilot: a free-play game under the autopilot through the
// headless driver, replayed whenever a session ends; `realtime_factor` is
// simulated seconds per wall-clock second (goal at least 500).
// BM_FreePlayUnpiloted: the same with nobody steering, the floor the
// autopilot's own cost is read against.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <unistd.h>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"
#include "config/GameData.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/PolygonShape2D.h"
#include "engine/prefs/PrefStore.h"
#include "engine/Body2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "menus/GameOverAndCompleteManager.h"
#include "scenes/SceneParts.h"
#include "session/GamePlayManager.h"
#include "session/RocketEnemyController.h"

#include "AllocationCount.h"
#include "BareBody.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float spacing = 4.0f;  // between anchors on the grid
constexpr float frameBudgetUs = 1e6f / 60.0f;

// Rockets replaced after meeting, over the whole run of one size.
long long replaced = 0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::vector<glm::vec2> Grid(int count) {
  auto side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  std::vector<glm::vec2> out;
  for (int i = 0; i < count; ++i)
    out.emplace_back(static_cast<float>(i % side) * spacing, static_cast<float>(i / side) * spacing);
  return out;
}

// The bare floor: the same number of sensor bodies with the rocket's pieces,
// bouncing inside the grid's area at rocket speed.
class BareBox2D {
 public:
  BareBox2D(const std::vector<std::vector<glm::vec2>>& pieces, const std::vector<glm::vec2>& grid, float speed)
      : box(b2Vec2(0.0f, 0.0f)) {
    box.SetAllowSleeping(false);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    for (glm::vec2 at : grid) {
      extent = std::max({extent, at.x, at.y});
      float a = angle(random);
      bodies.push_back(AddBareSensorBody(box, at, glm::vec2(std::cos(a), std::sin(a)) * speed, pieces));
    }
  }
  void Step() {
    box.Step(engine::Time::fixedDeltaTime, 8, 3);
    for (b2Body* body : bodies) {
      b2Vec2 p = body->GetPosition();
      b2Vec2 v = body->GetLinearVelocity();
      if (p.x < 0.0f || p.x > extent) v.x = p.x < 0.0f ? std::abs(v.x) : -std::abs(v.x);
      if (p.y < 0.0f || p.y > extent) v.y = p.y < 0.0f ? std::abs(v.y) : -std::abs(v.y);
      body->SetLinearVelocity(v);
    }
  }

 private:
  b2World box;
  std::vector<b2Body*> bodies;
  float extent = 1.0f;
};

void BM_RocketFrame(benchmark::State& state) {
  engine::Log::SetEcho(false);
  engine::Log::SetEnabled(false);
  config::GameData::Unload();
  config::GameData& data = config::GameData::Instance();
  data.isMovement = true;
  data.rocketEnemyMoveSpeed = data.planeData.at(0).enemySpeed;
  auto count = static_cast<int>(state.range(0));

  engine::World world;
  world.MakeCurrent();
  scenes::SessionTemplates templates = scenes::MakeSessionTemplates();
  std::vector<glm::vec2> grid = Grid(count);
  std::vector<engine::Ref<engine::GameObject>> rockets;
  std::vector<engine::GameObject*> anchors;
  world.BeginBatch();
  for (std::size_t i = 0; i < grid.size(); ++i) {
    engine::GameObject& anchor = world.CreateObject("Anchor");
    anchor.transform().SetPosition({grid[i].x, grid[i].y, 0.0f});
    anchors.push_back(&anchor);
    // Starting a little off its anchor, the rocket circles it.
    engine::GameObject& rocket = world.Instantiate(templates.rocket, {grid[i].x + 1.0f, grid[i].y, 0.0f});
    rocket.GetComponent<session::RocketEnemyController>()->StartMovement(
        anchor.transform(), nullptr, /*isDisableCollider=*/false, /*isBlueRocketEnemy=*/false,
        /*canGenerateRedEnemy=*/false);
    rockets.emplace_back(rocket);
  }
  world.EndBatch();
  std::vector<std::vector<glm::vec2>> pieces =
      rockets.front()->GetComponent<engine::PolygonShape2D>()->pieces();
  BareBox2D bare(pieces, grid, data.rocketEnemyMoveSpeed);

  // Let the trails fill up before measuring.
  for (int i = 0; i < 120; ++i) world.Frame(engine::Time::fixedDeltaTime);

  double frameTotal = 0.0;
  double bareTotal = 0.0;
  long long frameAllocations = 0;
  for (auto _ : state) {
    const long long allocationsBefore = bench::Allocations();
    auto t0 = Clock::now();
    world.Frame(engine::Time::fixedDeltaTime);
    auto t1 = Clock::now();
    frameAllocations += bench::Allocations() - allocationsBefore;
    bare.Step();
    auto t2 = Clock::now();
    frameTotal += Seconds(t1 - t0);
    bareTotal += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
    // A rocket that met another is put back at its anchor, so the count holds.
    state.PauseTiming();
    for (std::size_t i = 0; i < rockets.size(); ++i) {
      if (rockets[i]) continue;
      glm::vec3 at = anchors[i]->transform().position() + glm::vec3(1.0f, 0.0f, 0.0f);
      engine::GameObject& rocket = world.Instantiate(templates.rocket, at);
      rocket.GetComponent<session::RocketEnemyController>()->StartMovement(
          anchors[i]->transform(), nullptr, /*isDisableCollider=*/false, /*isBlueRocketEnemy=*/false,
          /*canGenerateRedEnemy=*/false);
      rockets[i] = rocket;
      ++replaced;
    }
    state.ResumeTiming();
  }
  auto iterations = static_cast<double>(state.iterations());
  double frameUs = frameTotal / iterations * 1e6;
  double bareUs = bareTotal / iterations * 1e6;
  state.counters["bare_step_us"] = bareUs;
  state.counters["ratio"] = frameUs / bareUs;
  state.counters["pct_of_60Hz_frame"] = frameUs / frameBudgetUs * 100.0;
  state.counters["replaced_per_frame"] = static_cast<double>(replaced) / iterations;
  state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / iterations;
  state.counters["objects"] = static_cast<double>(world.Objects().size());
  replaced = 0;
  config::GameData::Unload();
}

// One flight with no input after its start, in the given mode, one 60 Hz
// frame per iteration; `setup` lines go to the driver before the tap.
void SteadyFlight(benchmark::State& state, const char* mode, std::initializer_list<const char*> setup,
                  unsigned seed) {
  engine::Log::SetEcho(false);
  engine::Device::Install(std::make_unique<engine::QuietDevice>());
  auto prefsDir = std::filesystem::temp_directory_path() / ("skydart-bench-steady-" + std::to_string(::getpid()));
  std::filesystem::remove_all(prefsDir);
  config::GameData::Unload();
  app::Options options;
  options.headless = true;
  options.prefsDir = prefsDir.string();
  options.seed = seed;
  long long allocations = 0;
  long long steadyAllocations = 0;
  long long steadyFrames = 0;
  {
    engine::World world;
    world.MakeCurrent();
    if (std::string error = app::StartGame(world, options); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::ostringstream out;
    std::ostringstream err;
    app::HeadlessDriver driver(world, options, out, err);
    for (const char* line : setup) driver.Execute(line, 1);
    driver.Execute(std::string("mode ") + mode, 1);
    driver.Execute("press OnPlayBtnClicked", 1);
    driver.Execute("advance 4", 1);
    engine::Log::TakeLines();
    for (auto _ : state) {
      const std::size_t objectsBefore = world.Objects().size();
      const engine::GameObject* lastBefore = world.Objects().back().get();
      const long long before = bench::Allocations();

      world.Frame(1.0f / 60.0f);
      const long long made = bench::Allocations() - before;
      allocations += made;
      if (world.Objects().size() == objectsBefore && world.Objects().back().get() == lastBefore) {
        steadyAllocations += made;
        ++steadyFrames;
      }
    }
  }
  engine::PrefStore::Get().Close();
  config::GameData::Unload();
  std::filesystem::remove_all(prefsDir);
  auto iterations = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
  state.counters["steady_allocs_per_frame"] =
      steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
  state.counters["steady_frames"] = static_cast<double>(steadyFrames);
}

void BM_SteadyFlight(benchmark::State& state) { SteadyFlight(state, "None", {}, 5); }

// Three motherships drift to their anchor and launch at the plane whenever it
// comes within reach of a bay.
void BM_EnemiesFlight(benchmark::State& state) { SteadyFlight(state, "Enemies", {"pref-set ENEMIES_KEY 3"}, 5); }

void FreePlay(benchmark::State& state, bool piloted) {
  engine::Log::SetEcho(false);
  engine::Device::Install(std::make_unique<engine::QuietDevice>());
  auto prefsDir = std::filesystem::temp_directory_path() / ("skydart-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(prefsDir);
  config::GameData::Unload();
  app::Options options;
  options.headless = true;
  options.prefsDir = prefsDir.string();
  options.seed = 3;
  double simulated = 0.0;
  int sessions = 0;
  {
    engine::World world;
    world.MakeCurrent();
    if (std::string error = app::StartGame(world, options); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::ostringstream out;
    std::ostringstream err;
    app::HeadlessDriver driver(world, options, out, err);
    driver.Execute("mode None", 1);
    if (piloted) driver.Execute("autopilot on", 1);
    driver.Execute("press OnPlayBtnClicked", 1);
    ++sessions;
    for (auto _ : state) {
      double before = world.time().time;
      driver.Execute("advance 1", 1);
      simulated += world.time().time - before;
      engine::Log::TakeLines();
      auto* result = session::GamePlayManager::Instance()->mZone()->gameOverAndCompleteManager.get();
      if (result && result->gameObject().activeInHierarchy()) {
        driver.Execute("press OnReplayBtnClicked", 1);
        ++sessions;
      }
    }
  }
  engine::PrefStore::Get().Close();
  config::GameData::Unload();
  std::filesystem::remove_all(prefsDir);
  state.counters["realtime_factor"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["sessions"] = sessions;
}

void BM_FreePlayAutopilot(benchmark::State& state) { FreePlay(state, true); }

// The floor: the same game with nobody steering, the plane flying straight
// on until it is hit and the session replayed.
void BM_FreePlayUnpiloted(benchmark::State& state) { FreePlay(state, false); }

}  // namespace

BENCHMARK(BM_RocketFrame)->Arg(10)->Arg(100)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyFlight)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemiesFlight)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreePlayAutopilot)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreePlayUnpiloted)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
