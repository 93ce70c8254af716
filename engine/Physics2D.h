#pragma once
// The 2-D physics world of a World, on Box2D. Bodies (Body2D) and
// colliders (Shape2D and its kinds) are components that register here;
// the frame loop steps it at the fixed rate and then hands the contacts that
// began in the step to both objects' trigger handlers.
//
// One step (Step()):
//   1. bodies and colliders catch up with the scene: a body whose object is
//      inactive (or whose component is disabled) is switched off, and so
//      are the colliders on it; a collider that is disabled loses its
//      pieces, one that is enabled (or new) gets them; a body whose object
//      game code moved since the last step is placed there, and one it only
//      turned takes the turn and keeps its own position (an interpolating
//      body's transform shows a lagging one); a position move asked for by MovePosition is made; velocities
//      set by game code are applied;
//   2. Box2D steps;
//   3. moving bodies hand their pose back to their objects' transforms (only
//      x, y and the turn about z; z and any tilt stay), and their velocity
//      back to their components.
// The physics world only reads and writes what changed, so a transform
// that game code leaves alone never drifts through the round trip.
//
// Contacts. Only contacts where at least one side is a trigger are
// reported (the game uses triggers only; solid contacts still push bodies
// apart but tell nobody). A contact is reported once when two colliders
// start touching, however many pieces of each touch, and again only after
// they have stopped touching. Each side is named by the object that carries
// its collider's body (a plane's collider on a child object is reported as
// the plane), or by the collider's own object when it has no body. Box2D
// needs a moving body on at least one side: a collider with no Body2D
// in its object or above it gets a static body of its own, and two static
// colliders never meet. Nothing is created or removed inside Box2D's
// callbacks; they only take notes.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

class b2World;

namespace engine {

class Body2D;
class Shape2D;

class Physics2D final {
 public:
  struct Contact {
    Ref<GameObject> a;
    Ref<GameObject> b;
  };

  Physics2D();
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // One fixed step, as described above.
  void Step(float dt);
  // A fresh Box2D world holding the same bodies and colliders, made again
  // in the order they registered at the next step: what Box2D keeps of
  // bodies long gone (its pools, its tree, the order it finds pairs in)
  // is forgotten, so what follows plays as it would in a new process.
  void Rebuild();
  // Contacts that began in the last step, each pair once.
  std::vector<Contact> TakeBeganContacts();

  // World gravity, in units per second squared; bodies scale it by their
  // gravityScale (which is 0 unless set: nothing falls in a game seen from
  // above).
  glm::vec2 gravity() const;
  void SetGravity(glm::vec2 value);

  // Pairs of colliders touching now (for tests and the curious).
  int TouchingPairCount() const { return static_cast<int>(touching.size()); }
  // The Box2D world itself, for the engine's bodies and colliders.
  b2World& box2d() { return *world; }

  // Called by the components.
  void Register(Body2D& body);
  void Unregister(Body2D& body);
  void Register(Shape2D& collider);
  void Unregister(Shape2D& collider);
  // Box2D's contact listener reports here.
  void PiecesBeganTouching(Shape2D& a, Shape2D& b);
  void PiecesStoppedTouching(Shape2D& a, Shape2D& b);

 private:
  class Listener;
  void CatchUp();
  void HandBack();

  std::unique_ptr<b2World> world;
  std::unique_ptr<Listener> listener;
  std::vector<Body2D*> bodies;
  std::vector<Shape2D*> colliders;
  // Touching piece pairs per collider pair (keyed by the colliders' serial
  // numbers, lower first).
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> touching;
  std::vector<Contact> began;
};

}  // namespace engine
