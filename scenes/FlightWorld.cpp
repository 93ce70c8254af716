// The flying world: the main camera (following the plane), the background
// quad under it, the player's plane with its bank animation, trails and
// smoke, and the spawn points.

#include <memory>

#include "engine/Animator.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/PolygonShape2D.h"
#include "engine/Body2D.h"
#include "engine/SpriteRenderer.h"
#include "scenes/EffectTemplates.h"
#include "scenes/SceneParts.h"
#include "session/CameraFollow.h"
#include "session/ImpactShake.h"
#include "session/PlayerController.h"
#include "session/RotationHandler.h"

namespace scenes {
namespace {

// Sorting orders of the world, bottom to top.
constexpr int backgroundOrder = -100;
constexpr int smokeOrder = 5;
constexpr int trailOrder = 8;
constexpr int planeOrder = 10;

// The background art is a 512-pixel tile, drawn at 100 pixels to the unit.
constexpr float tileSize = 5.12f;
// The quad covers the whole view (7.2 x 12.8 units) with a margin on every
// side: an edge exactly on the screen's edge could round a pixel short of
// it and leave the last row unpainted.
constexpr glm::vec2 backgroundSize{7.68f, 13.44f};

// How far the plane's child rolls about its nose when it banks.
constexpr float bankDegrees = 25.0f;
constexpr float bankSeconds = 0.25f;

std::shared_ptr<const engine::AnimationClip> RollClip(const char* name, float degrees) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = name;
  clip->length = bankSeconds;
  clip->bindings.push_back({"PlaneBody", engine::AnimatedProperty::LocalEulerY,
                            engine::AnimationCurve({{0.0f, degrees, 0.0f, 0.0f}})});
  return clip;
}

// The bank: "In" rolls the child to 25 degrees, "Out" back to exactly 0,
// each blending from wherever the roll is when it starts.
void AddBankAnimation(engine::Animator& animator) {
  using Mode = engine::AnimatorCondition::Mode;
  animator.AddParameter("In", engine::Animator::ParameterType::Bool);
  animator.AddParameter("Out", engine::Animator::ParameterType::Bool);
  animator.AddState("Level");
  animator.AddState("In", RollClip("In", bankDegrees));
  animator.AddState("Out", RollClip("Out", 0.0f));
  animator.AddAnyStateTransition("In", {{Mode::If, "In"}}, bankSeconds);
  animator.AddAnyStateTransition("Out", {{Mode::If, "Out"}}, bankSeconds);
}

engine::ParticleSystem& Trail(engine::World& world, const char* name, engine::Transform& parent, glm::vec2 at,
                              float size, float lifetime, engine::Color color) {
  engine::GameObject& object = world.CreateObject(name, &parent);
  object.transform().localPosition = {at.x, at.y, 0.0f};
  auto& trail = object.AddComponent<engine::ParticleSystem>();
  trail.texture = {"art/trail_dot.svg"};
  trail.sortingOrder = trailOrder;
  trail.playOnAwake = false;  // the session switches the trails
  trail.startSpeed = 0.0f;
  trail.startSize = size;
  trail.startLifetime = lifetime;
  // Dense enough that the dots run together into a line at full speed.
  trail.rateOverTime = 160.0f;
  trail.startColor = color;
  trail.endSizeMultiplier = 0.4f;
  trail.colorOverLifetime.enabled = true;
  trail.colorOverLifetime.color.SetKeys({}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  return trail;
}

}  // namespace

FlightObjects BuildFlight(engine::World& world) {
  FlightObjects out;
  engine::GameObject& plane = world.CreateObject("Player");
  plane.tag = "player";
  plane.transform().localPosition = {0, 0, 95};
  // The plane is made before the camera that follows it, so the camera
  // sees the plane's smoothed (interpolated) position each frame.
  auto& body = plane.AddComponent<engine::Body2D>();
  body.interpolation = engine::Body2D::Interpolation::Interpolate;
  auto& animator = plane.AddComponent<engine::Animator>();
  AddBankAnimation(animator);

  engine::GameObject& planeBody = world.CreateObject("PlaneBody", &plane.transform());
  auto& sprite = planeBody.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = {"art/plane_0_game.svg"};
  sprite.size = {0.96f, 0.96f};
  sprite.sortingOrder = planeOrder;
  planeBody.AddComponent<engine::PolygonShape2D>().isTrigger = true;

  // Wing-tip trails roll with the wings; the tail trail has a faint wide
  // glow of its own that is switched with it.
  const engine::Color white{1.0f, 1.0f, 1.0f, 0.85f};
  auto& left = Trail(world, "WingTrailLeft", planeBody.transform(), {-0.4f, -0.06f}, 0.08f, 0.5f, white);
  auto& right = Trail(world, "WingTrailRight", planeBody.transform(), {0.4f, -0.06f}, 0.08f, 0.5f, white);
  auto& tail = Trail(world, "TailTrail", planeBody.transform(), {0.0f, -0.44f}, 0.12f, 0.3f, white);
  Trail(world, "TailGlow", tail.transform(), {0.0f, 0.0f}, 0.22f, 0.2f, {1.0f, 0.95f, 0.8f, 0.35f});

  // The smoke trail is not switched with the others; it shows from the
  // plane's start-up on, in the selected trail colour.
  engine::GameObject& smokeObject = world.CreateObject("Smoke", &plane.transform());
  smokeObject.transform().localPosition = {0.0f, -0.46f, 0.0f};
  smokeObject.SetActive(false);
  auto& smoke = smokeObject.AddComponent<engine::ParticleSystem>();
  smoke.texture = {"art/smoke_puff.svg"};
  smoke.sortingOrder = smokeOrder;
  smoke.startSize = 0.28f;
  smoke.startSizeSpread = 0.25f;
  smoke.startRotationSpread = 180.0f;
  smoke.endSizeMultiplier = 2.6f;
  smoke.startLifetime = 1.3f;
  smoke.startSpeed = 0.25f;
  smoke.spreadAngle = 25.0f;
  smoke.rateOverTime = 40.0f;

  engine::GameObject& camera = world.CreateObject("Main Camera");
  camera.transform().localPosition = {0, -1, -10};
  auto& cam = camera.AddComponent<engine::Camera>();
  cam.isMain = true;
  cam.orthographicSize = 6.4f;
  cam.depth = -1;
  cam.cullingMask = engine::Camera::Everything & ~engine::Camera::LayerMask(engine::Camera::UiLayer);
  cam.backgroundColor = {0.45f, 0.72f, 0.93f, 1.0f};
  auto& follow = camera.AddComponent<session::CameraFollow>();
  camera.AddComponent<session::ImpactShake>();
  out.mainCamera = &cam;

  // The background rides under the camera, so it is always in view; its
  // texture scrolls against that ride (RotationHandler).
  engine::GameObject& background = world.CreateObject("Background", &camera.transform());
  background.transform().localPosition = {0, 0, 108};
  background.transform().localScale = {backgroundSize.x, backgroundSize.y, 1.0f};
  auto& quad = background.AddComponent<engine::MeshRenderer>();
  quad.sortingOrder = backgroundOrder;
  quad.sharedMaterial->mainTexture = {"art/bg_0.svg"};
  quad.sharedMaterial->mainTextureScale = backgroundSize / tileSize;
  auto& handler = background.AddComponent<session::RotationHandler>();
  out.background = &handler;

  auto& player = plane.AddComponent<session::PlayerController>();
  player.rigidbody2D = &body;
  player.animator = &animator;
  player.chieldObj = &planeBody;
  player.spriteRenderer = &sprite;
  player.particleSystems = {&left, &right};
  player.middleParticleSystems = &tail;
  player.smokeParticle = &smoke;
  player.blastExplode = BlastExplosionTemplate();
  player.redBlastExplode = RedBlastExplosionTemplate();
  out.player = &player;

  follow.targetToFollow = &plane;
  handler.playerController = &player;
  handler.meshRenderer = &quad;
  handler.playerChieldTransform = &planeBody.transform();

  // Rocket spawn points sit just outside the view, around the plane's start.
  const glm::vec3 spawns[] = {{-5.5f, 8.0f, 0}, {5.5f, 8.0f, 0}, {0.0f, -9.0f, 0}, {-5.5f, -6.0f, 0}, {5.5f, -6.0f, 0}};
  for (const auto& at : spawns) {
    engine::GameObject& point = world.CreateObject("RocketSpawn", &camera.transform());
    point.transform().SetPosition(at);
    out.rocketSpawnPoints.emplace_back(&point.transform());
  }
  // Big enemies appear behind the plane's start (out of view, y within 3 of
  // the corners') and drift to where the plane started: it has flown on by
  // the time they arrive, so they never cross its opening path.
  const glm::vec3 corners[] = {{-3.0f, -11.0f, 0}, {3.0f, -11.0f, 0}};
  for (const auto& at : corners) {
    engine::GameObject& point = world.CreateObject("BigEnemyCorner", &camera.transform());
    point.transform().SetPosition(at);
    out.bigEnemyCorners.emplace_back(&point.transform());
  }
  return out;
}

}  // namespace scenes
