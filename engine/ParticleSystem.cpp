#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/MathUtil.h"
#include "engine/World.h"

namespace engine {
namespace {

// Particles draw their randomness from their own sources, never from the
// game's: how a trail looks must not change what the game does next. Each
// system gets its own seed in the order systems are made, so a replayed
// session looks the same too.
std::uint32_t nextSeed = 12345;

}  // namespace

ParticleSystem::ParticleSystem() : randomSource(nextSeed++) {}

float ParticleSystem::Uniform(float lo, float hi) {
  if (lo == hi) return lo;
  return std::uniform_real_distribution<float>(std::min(lo, hi), std::max(lo, hi))(randomSource);
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) return PlayOne();
  for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>(true)) system->PlayOne();
}

void ParticleSystem::Stop(bool withChildren) {
  if (!withChildren) return StopOne();
  for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>(true)) system->StopOne();
}

void ParticleSystem::Pause(bool withChildren) {
  if (!withChildren) return PauseOne();
  for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>(true)) system->PauseOne();
}

void ParticleSystem::Clear(bool withChildren) {
  if (!withChildren) {
    alive.clear();
    return;
  }
  for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>(true)) system->alive.clear();
}

void ParticleSystem::PlayOne() {
  awake = true;
  paused = false;
  if (emitting) return;
  emitting = true;
  playTime = 0.0f;
  carry = 0.0f;
  burstsDone = 0;
  // Emission starts where the emitter is now, not where it last emitted.
  lastEmitterPosition = EmitterPosition();
}

void ParticleSystem::StopOne() {
  awake = true;
  emitting = false;
  paused = false;
}

void ParticleSystem::PauseOne() {
  awake = true;
  paused = true;
}

void ParticleSystem::OnShown() {
  // An emitter that was moved while hidden (a plane put back at the start)
  // must not draw a streak from where it was to where it is.
  lastEmitterPosition = EmitterPosition();
  if (!awake) {
    awake = true;
    if (playOnAwake) PlayOne();
  }
}

void ParticleSystem::OnLateFrame() { Simulate(world().time().deltaTime); }

glm::vec3 ParticleSystem::EmitterPosition() const {
  return simulationSpace == SimulationSpace::World ? transform().position() : glm::vec3(0.0f);
}

void ParticleSystem::Spawn(glm::vec3 at, float preAge) {
  if (static_cast<int>(alive.size()) >= maxParticles) return;
  Particle p;
  float turn = Uniform(-spreadAngle, spreadAngle);
  glm::vec3 heading = glm::angleAxis(turn * Deg2Rad, glm::vec3(0, 0, 1)) * direction;
  glm::vec3 offset(0.0f);
  if (radius > 0.0f) {
    float angle = Uniform(0.0f, 6.2831853f);
    float r = radius * std::sqrt(Uniform(0.0f, 1.0f));
    offset = {std::cos(angle) * r, std::sin(angle) * r, 0.0f};
  }
  if (simulationSpace == SimulationSpace::World) {
    glm::quat rotation = transform().rotation();
    heading = rotation * heading;
    offset = rotation * (offset * transform().lossyScale());
  }
  float len = glm::length(heading);
  p.velocity = len > 0.0f ? heading / len * startSpeed : glm::vec3(0.0f);
  p.position = at + offset + p.velocity * preAge;
  p.age = preAge;
  p.lifetime = std::max(1e-3f, startLifetime);
  p.size = startSize * (1.0f + Uniform(-startSizeSpread, startSizeSpread));
  p.rotation = Uniform(-startRotationSpread, startRotationSpread);
  alive.push_back(p);
}

void ParticleSystem::Emit(int count) {
  glm::vec3 at = EmitterPosition();
  for (int i = 0; i < count; ++i) Spawn(at, 0.0f);
}

void ParticleSystem::Simulate(float dt) {
  if (paused || dt <= 0.0f) return;
  for (Particle& p : alive) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  // Particles mostly die oldest first: the spent ones are then a run at the
  // front, dropped with one move of the rest rather than one a particle.
  auto spent = [](const Particle& p) { return p.age >= p.lifetime; };
  const auto firstLive = std::find_if_not(alive.begin(), alive.end(), spent);
  if (std::find_if(firstLive, alive.end(), spent) == alive.end())
    alive.erase(alive.begin(), firstLive);
  else
    std::erase_if(alive, spent);

  glm::vec3 here = EmitterPosition();
  if (emitting) {
    playTime += dt;
    while (burstsDone < bursts.size() && bursts[burstsDone].time <= playTime) {
      for (int i = 0; i < bursts[burstsDone].count; ++i) Spawn(here, 0.0f);
      ++burstsDone;
    }
    // Spread this frame's particles along the emitter's path through it,
    // each aged by the part of the frame since it left, so a fast trail is
    // an even line rather than a row of clumps.
    carry += std::max(0.0f, rateOverTime) * dt;
    int count = static_cast<int>(carry);
    carry -= static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
      float along = (static_cast<float>(i) + 1.0f) / static_cast<float>(count);
      Spawn(lastEmitterPosition + (here - lastEmitterPosition) * along, (1.0f - along) * dt);
    }
    if (!looping && playTime >= duration) emitting = false;
  }
  lastEmitterPosition = here;
}

Color ParticleSystem::ParticleColor(const Particle& particle) const {
  Color c = startColor;
  if (colorOverLifetime.enabled) {
    Color g = colorOverLifetime.color.Evaluate(std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f));
    c = {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
  }
  return c;
}

float ParticleSystem::ParticleSize(const Particle& particle) const {
  float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
  return particle.size * (1.0f + (endSizeMultiplier - 1.0f) * t);
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
  if (simulationSpace == SimulationSpace::World) return particle.position;
  return transform().TransformPoint(particle.position);
}

}  // namespace engine
