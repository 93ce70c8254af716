// Drawing a busy session frame: the tiled background, 300 sprites (rockets,
// coins, planes, turned every which way) and 3000 particles in 12 systems,
// through the engine's world drawing, beside two floors measured in the
// same run: an empty frame (clear and present), and bare SDL draws of the
// very same quads from vertices made beforehand. The bare floor is the least
// a renderer can do: it leaves out every quad wholly off the screen and
// makes one call per texture (the background, each kind of sprite, each
// kind of particle). Budget: well inside a 60 Hz frame (16.7 ms); the engine
// within 1.3 times the floor at 200 sprites (`vs_bare` of BM_SessionFrame).
// `allocs_per_frame` counts the C++ heap allocations of the engine's drawing
// (goal: 0 once the pictures and texts are made).
//
// Each is measured on SDL's software renderer drawing into a picture, and,
// when a display is there (run it under xvfb-run), on the default renderer
// of a real window.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <SDL.h>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/sdl/SdlRenderer.h"

#include "AllocationCount.h"

namespace {

using engine::Screen;

constexpr int systemCount = 12;
constexpr int particlesPerSystem = 250;

// Where the frames go: a picture through the software renderer, or a window.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<engine::SdlRenderer> renderer;
  bool ok = false;
};

Target& Software() {
  static Target target = [] {
    Target t;
    t.surface = SDL_CreateRGBSurfaceWithFormat(0, Screen::width, Screen::height, 32, SDL_PIXELFORMAT_RGBA32);
    t.sdl = t.surface ? SDL_CreateSoftwareRenderer(t.surface) : nullptr;
    if (t.sdl) t.renderer = std::make_unique<engine::SdlRenderer>(t.sdl);
    t.ok = t.sdl != nullptr;
    return t;
  }();
  return target;
}

Target& Window() {
  static Target target = [] {
    Target t;
    if (!std::getenv("DISPLAY")) return t;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return t;
    t.window = SDL_CreateWindow("render bench", 0, 0, Screen::width, Screen::height, 0);
    t.sdl = t.window ? SDL_CreateRenderer(t.window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (t.sdl) t.renderer = std::make_unique<engine::SdlRenderer>(t.sdl);
    t.ok = t.sdl != nullptr;
    return t;
  }();
  return target;
}

Target* Pick(benchmark::State& state) {
  Target& t = state.range(0) == 0 ? Software() : Window();
  if (!t.ok) {
    state.SkipWithError("no display for a window (run under xvfb-run)");
    return nullptr;
  }
  if (state.range(0) == 1) {
    SDL_RendererInfo info;
    SDL_GetRendererInfo(t.sdl, &info);
    state.SetLabel(std::string("window: ") + info.name);
  } else {
    state.SetLabel("software");
  }
  return &t;
}

// The session scene: a camera, the background and the actors.
struct Scene {
  engine::World world;
  std::vector<engine::SpriteRenderer*> sprites;
  std::vector<engine::ParticleSystem*> systems;
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* background = nullptr;

  int spriteCount = 0;

  // `sprites` actors (rockets, red rockets, coins and planes in turn) over
  // the tiled background, with the particle systems.
  Scene(bool full, int count) : spriteCount(count) {
    engine::Log::SetEcho(false);
    world.MakeCurrent();
    world.BeginBatch();
    engine::GameObject& cam = world.CreateObject("Main Camera");
    cam.transform().localPosition = {0.0f, -1.0f, -10.0f};
    camera = &cam.AddComponent<engine::Camera>();
    camera->isMain = true;
    if (full) Populate(cam);
    world.EndBatch();
  }

  void Populate(engine::GameObject& cam) {
    engine::GameObject& back = world.CreateObject("Background", &cam.transform());
    back.transform().localPosition = {0.0f, 0.0f, 108.0f};
    back.transform().localScale = {7.68f, 12.8f, 1.0f};
    background = &back.AddComponent<engine::MeshRenderer>();
    background->sortingOrder = -100;
    background->sharedMaterial->mainTexture = {"art/bg_0.svg"};
    background->sharedMaterial->mainTextureScale = {1.5f, 2.5f};
    background->sharedMaterial->mainTextureOffset = {0.37f, 0.61f};

    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-3.4f, 3.4f);
    std::uniform_real_distribution<float> y(-7.2f, 5.2f);
    std::uniform_real_distribution<float> turn(0.0f, 360.0f);
    struct Kind {
      const char* art;
      glm::vec2 size;
    };
    const Kind kinds[] = {{"art/rocket.svg", {0.4f, 0.8f}},
                          {"art/red_rocket.svg", {0.48f, 0.88f}},
                          {"art/coin.svg", {0.48f, 0.48f}},
                          {"art/plane_2_game.svg", {0.96f, 0.96f}}};
    for (int i = 0; i < spriteCount; ++i) {
      const Kind& kind = kinds[i % 4];
      engine::GameObject& o = world.CreateObject("Actor");
      o.transform().localPosition = {x(random), y(random), 0.0f};
      o.transform().SetLocalEulerAngles({0.0f, i % 7 == 0 ? 25.0f : 0.0f, turn(random)});
      auto& sprite = o.AddComponent<engine::SpriteRenderer>();
      sprite.sprite = {kind.art};
      sprite.size = kind.size;
      sprite.sortingOrder = 10;
      sprites.push_back(&sprite);
    }
    for (int i = 0; i < systemCount; ++i) {
      engine::GameObject& o = world.CreateObject("Trail");
      o.transform().localPosition = {x(random), y(random), 0.0f};
      auto& ps = o.AddComponent<engine::ParticleSystem>();
      ps.texture = {i % 2 ? "art/smoke_puff.svg" : "art/trail_dot.svg"};
      ps.startSize = i % 2 ? 0.3f : 0.1f;
      ps.startSpeed = 1.5f;
      ps.spreadAngle = 180.0f;
      ps.startLifetime = 100.0f;
      ps.sortingOrder = 5;
      ps.colorOverLifetime.enabled = true;
      ps.colorOverLifetime.color.SetKeys({{{1, 1, 1, 1}, 0.0f}, {{0.5f, 0.8f, 1, 1}, 1.0f}}, {{0.9f, 0.0f}, {0.0f, 1.0f}});
      ps.playOnAwake = false;
      systems.push_back(&ps);
    }
  }

  // Particles spread out and then held still, so every frame draws the same.
  void Settle() {
    for (auto* ps : systems) {
      ps->Emit(particlesPerSystem);
      ps->Simulate(1.0f);
      ps->Pause();
    }
  }
};

void Present(Target& t) {
  SDL_RenderPresent(t.sdl);
  if (t.window) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
}

void BM_EmptyFrame(benchmark::State& state) {
  Target* t = Pick(state);
  if (!t) return;
  Scene scene(false, 0);
  for (auto _ : state) {
    t->renderer->Render(scene.world);
    Present(*t);
  }
}

struct Call {
  SDL_Texture* texture;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

// The floor's draw calls for a scene the engine has drawn once (so that every
// picture is in its cache), made by hand once.
std::vector<Call> BareCalls(Target& t, Scene& scene) {
  glm::mat4 view = scene.camera->WorldToScreenMatrix();
  auto toTarget = [&](glm::vec4 p) { return SDL_FPoint{p.x, static_cast<float>(Screen::height) - p.y}; };
  SDL_Color white{255, 255, 255, 255};

  std::vector<Call> calls;
  // One call for each texture, in the order textures first appear.
  auto callFor = [&](SDL_Texture* texture) -> Call& {
    for (Call& call : calls)
      if (call.texture == texture) return call;
    calls.push_back({texture, {}, {}});
    return calls.back();
  };
  auto offScreen = [](SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_FPoint d) {
    const auto w = static_cast<float>(Screen::width);
    const auto h = static_cast<float>(Screen::height);
    return std::max({a.x, b.x, c.x, d.x}) < 0.0f || std::min({a.x, b.x, c.x, d.x}) > w ||
           std::max({a.y, b.y, c.y, d.y}) < 0.0f || std::min({a.y, b.y, c.y, d.y}) > h;
  };
  auto quad = [&](Call& call, SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_FPoint d, SDL_Color color, glm::vec4 uv) {
    if (offScreen(a, b, c, d)) return;
    int base = static_cast<int>(call.vertices.size());
    call.vertices.push_back({a, color, {uv.x, uv.y}});
    call.vertices.push_back({b, color, {uv.z, uv.y}});
    call.vertices.push_back({c, color, {uv.z, uv.w}});
    call.vertices.push_back({d, color, {uv.x, uv.w}});
    call.indices.insert(call.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  // The background: 4 x 4 pieces of its tile at most.
  {
    Call& back = callFor(t.renderer->PictureTexture("art/bg_0.svg", 512, 512));
    glm::mat4 m = view * scene.background->transform().LocalToWorldMatrix();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        float x0 = -0.5f + i / 3.0f;
        float y0 = -0.5f + j / 4.0f;
        float x1 = x0 + 1.0f / 3.0f;
        float y1 = y0 + 1.0f / 4.0f;
        quad(back, toTarget(m * glm::vec4(x0, y1, 0, 1)), toTarget(m * glm::vec4(x1, y1, 0, 1)),
             toTarget(m * glm::vec4(x1, y0, 0, 1)), toTarget(m * glm::vec4(x0, y0, 0, 1)), white, {0.1f, 0.2f, 0.9f, 0.8f});
      }
  }
  for (auto* sprite : scene.sprites) {
    glm::mat4 m = view * sprite->transform().LocalToWorldMatrix();
    glm::vec2 h = sprite->size * 0.5f;
    Call& call = callFor(t.renderer->PictureTexture(sprite->sprite.path,
                                                     static_cast<int>(std::lround(sprite->size.x * 100)),
                                                     static_cast<int>(std::lround(sprite->size.y * 100))));
    quad(call, toTarget(m * glm::vec4(-h.x, h.y, 0, 1)), toTarget(m * glm::vec4(h.x, h.y, 0, 1)),
         toTarget(m * glm::vec4(h.x, -h.y, 0, 1)), toTarget(m * glm::vec4(-h.x, -h.y, 0, 1)), white, {0, 0, 1, 1});
  }
  for (int k = 0; k < 2; ++k) {
    Call& call =
        callFor(t.renderer->PictureTexture(k ? "art/smoke_puff.svg" : "art/trail_dot.svg", k ? 32 : 16, k ? 32 : 16));
    for (std::size_t s = static_cast<std::size_t>(k); s < scene.systems.size(); s += 2)
      for (const auto& p : scene.systems[s]->particles()) {
        glm::vec4 c = view * glm::vec4(p.position, 1.0f);
        float h = scene.systems[s]->ParticleSize(p) * 50.0f;
        quad(call, toTarget(c + glm::vec4(-h, h, 0, 0)), toTarget(c + glm::vec4(h, h, 0, 0)),
             toTarget(c + glm::vec4(h, -h, 0, 0)), toTarget(c + glm::vec4(-h, -h, 0, 0)), {200, 220, 255, 160},
             {0, 0, 1, 1});
      }
  }
  std::erase_if(calls, [](const Call& call) { return call.indices.empty(); });
  return calls;
}

void DrawBare(Target& t, const std::vector<Call>& calls) {
  SDL_SetRenderDrawColor(t.sdl, 0, 0, 0, 255);
  SDL_RenderClear(t.sdl);
  for (const Call& call : calls)
    SDL_RenderGeometry(t.sdl, call.texture, call.vertices.data(), static_cast<int>(call.vertices.size()),
                       call.indices.data(), static_cast<int>(call.indices.size()));
  Present(t);
}

void BM_BareQuads(benchmark::State& state) {
  Target* t = Pick(state);
  if (!t) return;
  Scene scene(true, static_cast<int>(state.range(1)));
  scene.Settle();
  t->renderer->Render(scene.world);
  const std::vector<Call> calls = BareCalls(*t, scene);
  std::size_t quads = 0;
  for (const Call& call : calls) quads += call.indices.size() / 6;
  for (auto _ : state) DrawBare(*t, calls);
  state.counters["quads"] = static_cast<double>(quads);
  state.counters["calls"] = static_cast<double>(calls.size());
}

void BM_SessionFrame(benchmark::State& state) {
  Target* t = Pick(state);
  if (!t) return;
  Scene scene(true, static_cast<int>(state.range(1)));
  scene.Settle();
  t->renderer->Render(scene.world);  // pictures rasterised once, before timing
  const std::vector<Call> calls = BareCalls(*t, scene);
  int particles = 0;
  for (auto* ps : scene.systems) particles += ps->particleCount();
  // The floor is drawn after every engine frame, untimed, so both see the
  // same machine at the same moment.
  double engineTotal = 0.0;
  double bareTotal = 0.0;
  long long allocations = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const long long allocationsBefore = bench::Allocations();
    t->renderer->Render(scene.world);
    allocations += bench::Allocations() - allocationsBefore;
    Present(*t);
    auto t1 = std::chrono::steady_clock::now();
    DrawBare(*t, calls);
    auto t2 = std::chrono::steady_clock::now();
    engineTotal += std::chrono::duration<double>(t1 - t0).count();
    bareTotal += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["sprites"] = scene.spriteCount;
  state.counters["particles"] = particles;
  state.counters["bare_ms"] = bareTotal / static_cast<double>(state.iterations()) * 1e3;
  state.counters["vs_bare"] = engineTotal / bareTotal;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

}  // namespace

// First argument: 0 the software renderer, 1 a window; second: how many
// rockets' worth of sprites.
BENCHMARK(BM_EmptyFrame)->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQuads)->ArgsProduct({{0, 1}, {1, 50, 200, 300}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionFrame)->ArgsProduct({{0, 1}, {1, 50, 200, 300}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
