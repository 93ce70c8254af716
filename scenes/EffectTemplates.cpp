/*
 * Builds the one-shot effects for explosions, a collected coin and the plane's wreck. Four of the
 * five public functions fill in a BlastLook and pass it to Blast, which returns a template; the
 * wreck has its own, made of particles alone. Nothing is created until a template is called with a
 * world. The object it then returns carries a SelfDestroy timer, so the caller need not remove it,
 * and the animation and particle times are kept shorter than that timer.
 */
#include "scenes/EffectTemplates.h"

#include <memory>

#include "engine/Animator.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "session/SelfDestroy.h"

namespace scenes {
namespace {

struct BlastLook {
  const char* name;
  const char* picture;
  float size;            // world units, the picture's drawn size
  engine::Color sparkA;  // sparks start this colour ...
  engine::Color sparkB;  // ... and cool to this one
  int sparks;
  float sparkSpeed;
  float lifetime;        // seconds until the object removes itself
};

// Swells from a third of its size to a little over full size while it
// fades out.
std::shared_ptr<const engine::AnimationClip> BlastClip(float seconds) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Blast";
  clip->length = seconds;
  // Growth ends at 60 % of the clip, after the fade has begun at 35 %. For a lifetime of 1 s the
  // clip lasts 0.6 s: full opacity until 0.21 s, largest at 0.36 s, invisible at 0.6 s.
  engine::AnimationCurve grow = engine::AnimationCurve::EaseInOut(0.0f, 0.35f, seconds * 0.6f, 1.15f);
  clip->bindings.push_back({"", engine::AnimatedProperty::LocalScaleX, grow});
  clip->bindings.push_back({"", engine::AnimatedProperty::LocalScaleY, grow});
  clip->bindings.push_back({"", engine::AnimatedProperty::SpriteAlpha,
                            engine::AnimationCurve({{0.0f, 1.0f, 0.0f, 0.0f},
                                                    {seconds * 0.35f, 1.0f, 0.0f, 0.0f},
                                                    {seconds, 0.0f, 0.0f, 0.0f}})});
  return clip;
}

// Times and spark sizes are derived from the look, so changing lifetime or size rescales the whole
// effect.
engine::Template Blast(const BlastLook& look) {
  // The look is captured by value because the callers pass a temporary that is gone before the
  // template runs. Its name and picture are still bare pointers, so they must outlive the
  // template, as string literals do.
  return [look](engine::World& w) -> engine::GameObject& {
    engine::GameObject& blast = w.CreateObject(look.name);
    auto& sprite = blast.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = {look.picture};
    sprite.size = {look.size, look.size};
    sprite.sortingOrder = 30;
    // Matches the first key of the growth curve, so the picture does not start at full size.
    blast.transform().localScale = {0.35f, 0.35f, 1.0f};
    blast.AddComponent<engine::Animator>().AddState("Blast", BlastClip(look.lifetime * 0.6f));

    auto& sparks = w.CreateObject("Sparks", &blast.transform()).AddComponent<engine::ParticleSystem>();
    sparks.texture = {"art/spark.svg"};
    sparks.sortingOrder = 31;
    sparks.looping = false;
    sparks.duration = 0.05f;
    sparks.rateOverTime = 0.0f;
    // With a rate of zero, the sparks come solely from this burst at time zero.
    sparks.bursts = {{0.0f, look.sparks}};
    sparks.startLifetime = look.lifetime * 0.55f;
    sparks.startSpeed = look.sparkSpeed;
    sparks.startSize = look.size * 0.12f;
    sparks.startSizeSpread = 0.4f;
    sparks.startRotationSpread = 45.0f;
    sparks.endSizeMultiplier = 0.2f;
    sparks.spreadAngle = 180.0f;
    sparks.radius = look.size * 0.1f;
    sparks.colorOverLifetime.enabled = true;
    // Sparks stay opaque for half their life, then fade to nothing as they expire.
    sparks.colorOverLifetime.color.SetKeys({{look.sparkA, 0.0f}, {look.sparkB, 1.0f}},
                                           {{1.0f, 0.0f}, {1.0f, 0.5f}, {0.0f, 1.0f}});

    blast.AddComponent<session::SelfDestroy>().time = look.lifetime;
    return blast;
  };
}

}  // namespace

engine::Template BlastExplosionTemplate() {
  return Blast({"Blast_Explode", "art/explosion.svg", 1.6f, {1.0f, 0.95f, 0.6f, 1.0f}, {1.0f, 0.45f, 0.1f, 1.0f},
                18, 3.0f, 1.0f});
}

engine::Template RedBlastExplosionTemplate() {
  return Blast({"Red_Blast_Explode", "art/red_explosion.svg", 1.6f, {1.0f, 0.7f, 0.9f, 1.0f},
                {0.9f, 0.1f, 0.35f, 1.0f}, 18, 3.0f, 1.0f});
}

engine::Template CrashExplosionTemplate() {
  return Blast({"Crash_Explode", "art/big_explosion.svg", 4.2f, {1.0f, 1.0f, 0.8f, 1.0f}, {1.0f, 0.3f, 0.05f, 1.0f}, 48,
                5.5f, 1.6f});
}

engine::Template CoinBurstTemplate() {
  return Blast({"Coin_Burst", "art/spark.svg", 1.1f, {1.0f, 1.0f, 0.75f, 1.0f}, {1.0f, 0.8f, 0.2f, 1.0f}, 12, 2.6f,
                0.6f});
}

// Pieces tumble out from the wreck, slowing and fading, all gone well
// before the sweep two seconds after the crash.
engine::Template PlanePiecesTemplate() {
  return [](engine::World& w) -> engine::GameObject& {
    engine::GameObject& wreck = w.CreateObject("Plane_Pieces");
    auto& pieces = wreck.AddComponent<engine::ParticleSystem>();
    pieces.texture = {"art/plane_piece.svg"};
    pieces.sortingOrder = 32;
    pieces.looping = false;
    pieces.duration = 0.05f;
    pieces.rateOverTime = 0.0f;
    pieces.bursts = {{0.0f, 14}};
    pieces.startLifetime = 1.5f;
    pieces.startSpeed = 4.2f;
    pieces.startSize = 0.34f;
    pieces.startSizeSpread = 0.5f;
    pieces.startRotationSpread = 180.0f;
    pieces.endSizeMultiplier = 0.55f;
    pieces.spreadAngle = 180.0f;
    pieces.radius = 0.2f;
    pieces.colorOverLifetime.enabled = true;
    pieces.colorOverLifetime.color.SetKeys({{{1.0f, 0.95f, 0.85f, 1.0f}, 0.0f}, {{0.45f, 0.42f, 0.45f, 1.0f}, 1.0f}},
                                           {{1.0f, 0.0f}, {1.0f, 0.6f}, {0.0f, 1.0f}});
    // Must outlast the 1.5 s pieces, or they would vanish in mid-fade, yet stay under the
    // two-second sweep.
    wreck.AddComponent<session::SelfDestroy>().time = 1.7f;
    return wreck;
  };
}

engine::Template BigBlastExplosionTemplate() {
  return Blast({"Big_Blast_Explode", "art/big_explosion.svg", 3.2f, {1.0f, 0.95f, 0.7f, 1.0f},
                {1.0f, 0.35f, 0.05f, 1.0f}, 40, 4.5f, 1.4f});
}

}  // namespace scenes
