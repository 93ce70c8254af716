#pragma once
// A particle system: emits textured, camera-facing particles from its
// object at a rate (and in bursts), moves them in a straight line, colours
// them over their lifetime with a gradient, and lets them die when their
// lifetime is over. World-space particles stay where they were emitted when
// the emitter moves on (a trail); local-space ones move with the emitter.
//
// States: emitting (Play), not emitting while the particles already out
// live their lives (Stop), and paused (Pause: everything freezes in place,
// still drawn, until Play). Each of the three calls acts on the particle
// systems of the object's children as well unless withChildren is false.
// The simulation runs in the late handler of every frame while the object is
// active; the backend draws systems that share a texture and follow each
// other in the draw order as one batch.

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Drawable.h"
#include "engine/Gradient.h"
#include "engine/Resources.h"

namespace engine {

class ParticleSystem final : public Drawable {
 public:
  enum class SimulationSpace { Local, World };

  struct Burst {
    float time = 0.0f;  // seconds after Play
    int count = 0;
  };

  struct ColorOverLifetime {
    bool enabled = false;
    Gradient color;  // multiplies startColor; t runs 0 to 1 over a life
  };

  struct Particle {
    glm::vec3 position{0.0f};  // in the simulation space
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;         // start size
    float rotation = 0.0f;     // degrees, on screen
  };

  // Main settings.
  float duration = 5.0f;  // seconds of emission when not looping
  bool looping = true;
  bool playOnAwake = true;  // starts emitting when first shown
  float startLifetime = 1.0f;
  float startSpeed = 1.0f;  // world units per second
  float startSize = 0.2f;   // world units
  float startSizeSpread = 0.0f;  // each particle's size varies by up to this fraction
  float startRotationSpread = 0.0f;  // degrees either way
  Color startColor;
  SimulationSpace simulationSpace = SimulationSpace::World;
  int maxParticles = 1000;

  // Emission.
  float rateOverTime = 10.0f;  // particles per second
  std::vector<Burst> bursts;

  // Shape: particles leave from within `radius` of the object, heading along
  // `direction` (object-local) turned by up to `spreadAngle` degrees either way.
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
  float spreadAngle = 0.0f;
  float radius = 0.0f;

  ColorOverLifetime colorOverLifetime;
  float endSizeMultiplier = 1.0f;  // size at the end of a life, as a fraction of the start

  Sprite texture;  // drawn white-tinted by the particle's colour

  ParticleSystem();

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Pause(bool withChildren = true);
  // Removes every particle now.
  void Clear(bool withChildren = true);
  // Emits `count` particles at once, at the object.
  void Emit(int count);

  bool isEmitting() const { return emitting && !paused; }
  bool isPaused() const { return paused; }
  int particleCount() const { return static_cast<int>(alive.size()); }
  const std::vector<Particle>& particles() const { return alive; }

  // Advances the simulation by `dt` seconds (the frame loop does this).
  void Simulate(float dt);

  // How a particle looks now.
  Color ParticleColor(const Particle& particle) const;
  float ParticleSize(const Particle& particle) const;
  glm::vec3 WorldPosition(const Particle& particle) const;

  void OnShown() override;
  void OnLateFrame() override;

 private:
  void PlayOne();
  void StopOne();
  void PauseOne();
  glm::vec3 EmitterPosition() const;  // in the simulation space
  void Spawn(glm::vec3 at, float preAge);
  float Uniform(float lo, float hi);

  std::vector<Particle> alive;
  bool emitting = false;
  bool paused = false;
  bool awake = false;
  float playTime = 0.0f;
  float carry = 0.0f;
  std::size_t burstsDone = 0;
  glm::vec3 lastEmitterPosition{0.0f};
  std::minstd_rand randomSource;
};

}  // namespace engine
