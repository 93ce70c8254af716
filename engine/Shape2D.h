#pragma once
// The base of 2-D colliders: a shape made of convex pieces in its object's
// local space (world units), attached to the nearest Body2D on its
// object or above it, or to a static body of its own when there is none.
// Enabling, disabling, adding and removing a collider take effect at the
// next physics step; removing one (RemoveComponentNow) takes its pieces out
// of the physics world at once. See Physics2D.h for the contacts.
//
// The pieces are placed on the body once, when the collider is built: a
// child object that later moves or tilts relative to its body (a plane's
// bank) keeps its hit shape as it was. Refresh() rebuilds it.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

class b2Body;
class b2Fixture;

namespace engine {

class Physics2D;
class Body2D;

class Shape2D : public Component {
 public:
  bool isTrigger = true;  // the game's colliders are all triggers
  glm::vec2 offset{0.0f};  // added to every corner, object-local

  // The convex pieces (counter-clockwise, at most eight corners each), in
  // the object's local space before its scale.
  const std::vector<std::vector<glm::vec2>>& pieces() const { return shape; }
  // The nearest body on this object or above it, or null.
  Body2D* attachedRigidbody() const;
  // Whether the pieces are in the physics world now.
  bool inPhysics() const { return built; }
  // Rebuilds the pieces at the next step (after changing isTrigger, offset,
  // or the object's pose relative to its body).
  void Refresh() { dirty = true; }

  void OnCreate() override;
  ~Shape2D() override;

 protected:
  Shape2D();
  std::vector<std::vector<glm::vec2>> shape;

 private:
  friend class Physics2D;
  friend class Body2D;
  void Build(Body2D* body);
  void Tear();

  Physics2D* physics = nullptr;
  std::uint64_t serial;
  std::vector<b2Fixture*> fixtures;
  b2Body* hostBody = nullptr;     // what the fixtures hang on
  b2Body* ownBody = nullptr;      // the static body made when there is no Body2D
  Body2D* builtOn = nullptr;
  bool built = false;
  bool dirty = true;
  glm::vec3 lastPosition{0.0f};   // the own static body's pose, to follow moves
  glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
