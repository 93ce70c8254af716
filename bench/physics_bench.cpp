// One physics step of a busy session: 200 moving bodies with trigger
// colliders traced from the rocket picture, through the engine (bodies and
// transforms kept in step both ways, contacts gathered and paired), beside
// the floor: a bare Box2D step with the same bodies and the same pieces.
// Budget: a step runs up to twice a frame at 60 Hz, so it should stay far
// below 8 ms; the ratio to the floor is the engine's own cost.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <box2d/box2d.h>

#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/PolygonShape2D.h"
#include "engine/Body2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

#include "BareBody.h"

namespace {

constexpr int bodyCount = 200;
constexpr float arena = 8.0f;  // bodies turn back at this distance, so they keep meeting
constexpr float dt = engine::Time::fixedDeltaTime;

struct Start {
  glm::vec2 position;
  glm::vec2 velocity;
};

std::vector<Start> Starts() {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> where(-arena, arena);
  std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
  std::vector<Start> out;
  for (int i = 0; i < bodyCount; ++i) out.push_back({{where(random), where(random)}, {speed(random), speed(random)}});
  return out;
}

void BM_PhysicsStep_Engine(benchmark::State& state) {
  engine::Log::SetEcho(false);
  engine::World world;
  world.MakeCurrent();
  std::vector<engine::Body2D*> bodies;
  world.BeginBatch();
  for (const Start& s : Starts()) {
    engine::GameObject& o = world.CreateObject("Rocket_Enemy");
    o.transform().localPosition = {s.position.x, s.position.y, 0.0f};
    auto& sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = {"art/rocket.svg"};
    sprite.size = {0.4f, 0.8f};
    auto& body = o.AddComponent<engine::Body2D>();
    body.velocity = s.velocity;
    o.AddComponent<engine::PolygonShape2D>();
    bodies.push_back(&body);
  }
  world.EndBatch();
  std::size_t contacts = 0;
  for (auto _ : state) {
    world.physics().Step(dt);
    contacts += world.physics().TakeBeganContacts().size();
    for (engine::Body2D* body : bodies) {
      glm::vec2 p = body->position();
      if (std::abs(p.x) > arena) body->velocity.x = -std::copysign(std::abs(body->velocity.x), p.x);
      if (std::abs(p.y) > arena) body->velocity.y = -std::copysign(std::abs(body->velocity.y), p.y);
    }
  }
  state.counters["contacts_per_step"] = benchmark::Counter(static_cast<double>(contacts) / state.iterations());
}

class Counting final : public b2ContactListener {
 public:
  void BeginContact(b2Contact*) override { ++began; }
  std::size_t began = 0;
};

void BM_PhysicsStep_BareBox2D(benchmark::State& state) {
  // The same pieces the engine traced, taken from a collider.
  engine::World world;
  world.MakeCurrent();
  engine::GameObject& probe = world.CreateObject("probe");
  auto& sprite = probe.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = {"art/rocket.svg"};
  sprite.size = {0.4f, 0.8f};
  auto pieces = probe.AddComponent<engine::PolygonShape2D>().pieces();

  b2World box(b2Vec2(0.0f, -9.81f));
  box.SetAllowSleeping(false);
  Counting listener;
  box.SetContactListener(&listener);
  std::vector<b2Body*> bodies;
  for (const Start& s : Starts()) {
    bodies.push_back(AddBareSensorBody(box, s.position, s.velocity, pieces));
  }
  for (auto _ : state) {
    box.Step(dt, 8, 3);
    for (b2Body* body : bodies) {
      b2Vec2 p = body->GetPosition();
      b2Vec2 v = body->GetLinearVelocity();
      if (std::abs(p.x) > arena) v.x = -std::copysign(std::abs(v.x), p.x);
      if (std::abs(p.y) > arena) v.y = -std::copysign(std::abs(v.y), p.y);
      body->SetLinearVelocity(v);
    }
  }
  box.SetContactListener(nullptr);
  state.counters["contacts_per_step"] = benchmark::Counter(static_cast<double>(listener.began) / state.iterations());
}

}  // namespace

BENCHMARK(BM_PhysicsStep_BareBox2D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
