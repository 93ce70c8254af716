#pragma once
// What a player can see coming: every live rocket, red rocket, red mine, big
// enemy and coin, each with a number that stays the same while it lives and
// the time since it appeared, and the camera's visible rectangle. The
// headless driver keeps one, brought up to date after every frame, for its
// `dump`; the feel benchmark's players look at the world only through it.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace app {

class ThreatLedger final {
 public:
  enum class Kind { Rocket, RedRocket, Mine, BigEnemy, Coin };

  struct Threat {
    int id = 0;
    Kind kind = Kind::Rocket;
    glm::vec2 position{0.0f};
    // The same measure as the plane's heading: degrees anticlockwise from
    // screen right of its right-hand side, so it flies toward heading + 90.
    float heading = 0.0f;
    float age = 0.0f;     // seconds since it appeared
    bool armed = true;    // a rocket's collider is live (a bay's new rocket is not)
  };

  // The camera's visible rectangle in world units.
  struct View {
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    bool Contains(glm::vec2 p, float margin = 0.0f) const {
      return p.x >= left - margin && p.x <= right + margin && p.y >= bottom - margin && p.y <= top + margin;
    }
  };

  // Looks the world over after a frame: new objects get the next number and
  // the current time as their birth, gone ones are forgotten.
  void Update(engine::World& world);
  void Clear();

  const std::vector<Threat>& threats() const { return current; }
  const View& view() const { return visible; }

  static const char* KindName(Kind kind);

 private:
  struct Entry {
    std::weak_ptr<const char> token;
    const engine::GameObject* object = nullptr;
    int id = 0;
    double born = 0.0;
    bool seen = false;
  };

  std::vector<Entry> entries;
  std::vector<Threat> current;
  static constexpr std::size_t kindCount = 5;
  std::array<std::vector<engine::GameObject*>, kindCount> found;  // this frame's, by kind
  View visible;
  int nextId = 1;
};

}  // namespace app
