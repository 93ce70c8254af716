#pragma once
// A pilot for benchmarks, soak tests and demos. It steers only through the
// pointer, as a player does: it holds a finger at a fixed distance from the
// plane's place on screen and moves it round to the heading it wants.
//
// Each frame it tries a fan of headings, plays each forward for a moment
// (the plane easing toward it, every rocket pursuing the plane) and takes the
// one that keeps furthest from danger, leaning toward a steady turn (which
// draws the chasing rockets across each other) and toward coins.

#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Headless;
class World;
}  // namespace engine

namespace app {

class Autopilot final {
 public:
  Autopilot(engine::World& world, engine::Headless& backend);

  void SetEnabled(bool on);
  bool enabled() const { return isOn; }
  // Before each frame: moves the finger.
  void Steer();

 private:
  struct Threat {
    glm::vec2 pos;
    glm::vec2 dir;
    float speed;
    bool homing;
    float radius;
    float steepness;  // how fast the danger rises inside its comfortable distance
    bool gone = false;
    bool armed = false;
    // Counter's pieces: a red rocket chases the plane but cannot hurt it,
    // and is worth catching with an ordinary rocket (that lays a mine); a
    // mine is worth an ordinary rocket flown into it (that counts).
    bool red = false;
    bool mine = false;
    float share = 0.0f;  // of its angle to the plane turned each step, when homing
  };
  // Kept between plans, so planning does no heap work once warm.
  struct Scratch {
    std::vector<engine::GameObject*> found;
    std::vector<Threat> threats;
    std::vector<Threat> sim;
    std::vector<glm::vec2> bigEnemies;
    std::vector<glm::vec2> mines;
    std::vector<glm::vec2> simBigs;
    std::vector<glm::vec2> coins;
  };

  // What a heading loses for going against the pilot's leanings (circling a
  // big enemy, turning one way, keeping its last choice); each is at least 0.
  struct Preference {
    float orbit = 0.0f;
    float turn = 0.0f;
    float settle = 0.0f;
  };

  float ChooseHeading(const glm::vec2& planePos, float heading, float speed) const;
  Preference Prefer(float target, float heading, std::optional<float> orbitTarget) const;

  engine::World& world;
  engine::Headless& backend;
  bool isOn = false;
  bool holding = false;
  float turnSign = 1.0f;
  float lastChoice = 0.0f;
  double nextPlan = 0.0;
  double nextFlip = 15.0;
  mutable Scratch scratch;
};

}  // namespace app
