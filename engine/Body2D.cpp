#include "engine/Body2D.h"

#include <box2d/box2d.h>

#include "engine/PortableMath.h"
#include "engine/MathUtil.h"
#include "engine/Physics2D.h"
#include "engine/World.h"

namespace engine {

void Body2D::OnCreate() {
  physics = &world().physics();
  physics->Register(*this);
}

Body2D::~Body2D() {
  if (physics) physics->Unregister(*this);
}

void Body2D::OnFrame() {
  if (interpolation != Interpolation::Interpolate || !simulated() || bodyType == BodyType::Static) return;
  Transform& t = transform();
  glm::vec3 p = t.position();
  // Moved by game code since the physics world last placed it (a plane put
  // back at the start by a contact handler): that move stands, and the
  // next step takes it over.
  if (p != lastPosition) return;
  glm::vec2 shown = stepFrom + (stepTo - stepFrom) * world().StepFraction();
  if (p.x == shown.x && p.y == shown.y) return;
  t.SetPosition({shown.x, shown.y, p.z});
  // What the physics world wrote itself is no move by game code.
  lastPosition = t.position();
}

void Body2D::MovePosition(glm::vec2 position) { pendingPosition = position; }

void Body2D::MoveRotation(float degrees) { pendingRotation = degrees; }

glm::vec2 Body2D::position() const {
  if (!body) return glm::vec2(transform().position());
  b2Vec2 p = body->GetPosition();
  return {p.x, p.y};
}

float Body2D::rotation() const {
  if (!body) {
    glm::vec3 right = transform().right();
    return engine::portable::Atan2(right.y, right.x) * Rad2Deg;
  }
  return body->GetAngle() * Rad2Deg;
}

bool Body2D::simulated() const { return body && body->IsEnabled(); }

}  // namespace engine
