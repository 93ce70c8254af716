#pragma once
// A 2-D physics body on its scene object. Set `velocity` (world units per
// second) and the body moves at the fixed steps; or call MovePosition and the
// body is placed there at the next step. Colliders on this object and on
// its children (down to the next body) are its pieces. See Physics2D.h for
// how a body and its object's transform follow each other.
//
// Actors are dynamic bodies with no gravity and trigger colliders: Box2D
// reports contacts only when one side moves, and triggers pass through
// each other.
//
// Bodies move at the fixed steps (50 a second), frames come at the
// display's rate; a body that only moved at the steps would stutter on
// screen. An interpolating body shows, in its own per-frame handler, its
// position between the last two steps by how far the frame is past the
// last one (so it trails the simulation by at most one step). Per-frame
// handlers on objects made before it still see the last step's position:
// a camera that follows a body is made after that body.

#include <optional>

#include <glm/glm.hpp>

#include "engine/Object.h"

class b2Body;

namespace engine {

class Physics2D;

class Body2D final : public Component {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };
  enum class Interpolation { None, Interpolate };

  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 0.0f;
  glm::vec2 velocity{0.0f};    // read back after every step
  float angularVelocity = 0.0f;  // degrees per second, counter-clockwise
  Interpolation interpolation = Interpolation::None;

  // Places the body at `position` (world x, y) at the next physics step; the
  // object's transform follows after that step.
  void MovePosition(glm::vec2 position);
  // Turns the body to `degrees` about z at the next physics step.
  void MoveRotation(float degrees);

  // Where the body is now (after the last step), in world units, and its
  // turn about z in degrees.
  glm::vec2 position() const;
  float rotation() const;
  // Whether Box2D is simulating the body now (its object active, the
  // component enabled, and the body made).
  bool simulated() const;

  void OnCreate() override;
  void OnFrame() override;
  ~Body2D() override;

 private:
  friend class Physics2D;
  friend class Shape2D;

  Physics2D* physics = nullptr;
  b2Body* body = nullptr;
  std::optional<glm::vec2> pendingPosition;
  std::optional<float> pendingRotation;
  // The transform's pose as the physics world last wrote or read it.
  glm::vec3 lastPosition{0.0f};
  glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float lastAngle = 0.0f;
  // The body's position before and after the last step, for interpolation.
  glm::vec2 stepFrom{0.0f};
  glm::vec2 stepTo{0.0f};
  BodyType madeAs = BodyType::Dynamic;
};

}  // namespace engine
