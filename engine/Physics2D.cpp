#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <box2d/box2d.h>

#include "engine/PortableMath.h"
#include "engine/Shape2D.h"
#include "engine/MathUtil.h"
#include "engine/Body2D.h"

namespace engine {
namespace {

constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;

// The turn about z of a transform, from its right axis, in radians. For an
// object turned only about z this is its z rotation; a tilted one keeps
// its tilt out of the physics world.
float PlanarAngle(const Transform& t) {
  glm::vec3 right = t.right();
  return engine::portable::Atan2(right.y, right.x);
}

b2BodyType ToBox2D(Body2D::BodyType type) {
  switch (type) {
    case Body2D::BodyType::Dynamic: return b2_dynamicBody;
    case Body2D::BodyType::Kinematic: return b2_kinematicBody;
    case Body2D::BodyType::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

Shape2D* ColliderOf(b2Fixture* fixture) { return reinterpret_cast<Shape2D*>(fixture->GetUserData().pointer); }

}  // namespace

class Physics2D::Listener final : public b2ContactListener {
 public:
  explicit Listener(Physics2D& p) : physics(p) {}
  void BeginContact(b2Contact* contact) override {
    if (auto pair = Pair(contact)) physics.PiecesBeganTouching(*pair->first, *pair->second);
  }
  void EndContact(b2Contact* contact) override {
    if (auto pair = Pair(contact)) physics.PiecesStoppedTouching(*pair->first, *pair->second);
  }

 private:
  static std::optional<std::pair<Shape2D*, Shape2D*>> Pair(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return std::nullopt;
    Shape2D* a = ColliderOf(fa);
    Shape2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return std::nullopt;
    return std::make_pair(a, b);
  }
  Physics2D& physics;
};

Physics2D::Physics2D()
    : world(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))), listener(std::make_unique<Listener>(*this)) {
  world->SetContactListener(listener.get());
  // A sleeping body stops reporting contacts; every actor here is always
  // on the move or waiting to be hit, so none sleeps.
  world->SetAllowSleeping(false);
}

Physics2D::~Physics2D() {
  // Components outliving the world (they should not) must not touch it.
  for (Body2D* body : bodies) {
    body->physics = nullptr;
    body->body = nullptr;
  }
  for (Shape2D* collider : colliders) {
    collider->physics = nullptr;
    collider->fixtures.clear();
    collider->hostBody = nullptr;
    collider->ownBody = nullptr;
    collider->builtOn = nullptr;
    collider->built = false;
  }
  world->SetContactListener(nullptr);
}

void Physics2D::Rebuild() {
  for (Shape2D* collider : colliders) {
    collider->Tear();
    collider->dirty = true;
  }
  for (Body2D* body : bodies) {
    if (body->body) world->DestroyBody(body->body);
    body->body = nullptr;
  }
  touching.clear();
  began.clear();
  const b2Vec2 g = world->GetGravity();
  world->SetContactListener(nullptr);
  world = std::make_unique<b2World>(g);
  world->SetContactListener(listener.get());
  world->SetAllowSleeping(false);
}

glm::vec2 Physics2D::gravity() const {
  b2Vec2 g = world->GetGravity();
  return {g.x, g.y};
}

void Physics2D::SetGravity(glm::vec2 value) { world->SetGravity({value.x, value.y}); }

void Physics2D::Register(Body2D& body) {
  if (std::find(bodies.begin(), bodies.end(), &body) == bodies.end()) bodies.push_back(&body);
}

void Physics2D::Unregister(Body2D& body) {
  // Its colliders come off first, so no fixture outlives the body it hangs on.
  for (Shape2D* collider : colliders)
    if (collider->builtOn == &body) {
      collider->Tear();
      collider->dirty = true;
    }
  if (body.body) world->DestroyBody(body.body);
  body.body = nullptr;
  std::erase(bodies, &body);
}

void Physics2D::Register(Shape2D& collider) {
  if (std::find(colliders.begin(), colliders.end(), &collider) == colliders.end()) colliders.push_back(&collider);
}

void Physics2D::Unregister(Shape2D& collider) {
  collider.Tear();
  std::erase(colliders, &collider);
}

void Physics2D::PiecesBeganTouching(Shape2D& a, Shape2D& b) {
  auto key = std::minmax(a.serial, b.serial);
  if (++touching[key] != 1) return;
  auto reported = [](Shape2D& c) -> GameObject& {
    return c.builtOn ? c.builtOn->gameObject() : c.gameObject();
  };
  began.push_back({Ref<GameObject>(reported(a)), Ref<GameObject>(reported(b))});
}

void Physics2D::PiecesStoppedTouching(Shape2D& a, Shape2D& b) {
  auto it = touching.find(std::minmax(a.serial, b.serial));
  if (it == touching.end()) return;
  if (--it->second <= 0) touching.erase(it);
}

void Physics2D::CatchUp() {
  for (Body2D* rb : bodies) {
    Transform& t = rb->transform();
    bool wanted = rb->isActiveAndEnabled();
    if (!rb->body) {
      b2BodyDef def;
      def.type = ToBox2D(rb->bodyType);
      glm::vec3 p = t.position();
      def.position.Set(p.x, p.y);
      def.angle = PlanarAngle(t);
      def.gravityScale = rb->gravityScale;
      def.enabled = wanted;
      def.bullet = false;
      rb->body = world->CreateBody(&def);
      rb->madeAs = rb->bodyType;
      rb->lastPosition = p;
      rb->lastRotation = t.rotation();
      rb->lastAngle = def.angle;
    }
    b2Body* body = rb->body;
    if (rb->madeAs != rb->bodyType) {
      body->SetType(ToBox2D(rb->bodyType));
      rb->madeAs = rb->bodyType;
    }
    if (body->GetGravityScale() != rb->gravityScale) body->SetGravityScale(rb->gravityScale);
    bool placeNow = false;
    if (wanted != body->IsEnabled()) {
      body->SetEnabled(wanted);
      // A body coming back takes wherever its object was put meanwhile.
      placeNow = wanted;
    }
    if (!wanted) continue;
    glm::vec3 p = t.position();
    glm::quat r = t.rotation();
    if (placeNow || p != rb->lastPosition) {
      float angle = PlanarAngle(t);
      body->SetTransform({p.x, p.y}, angle);
      rb->lastPosition = p;
      rb->lastRotation = r;
      rb->lastAngle = angle;
    } else if (r != rb->lastRotation) {
      // Only turned (a plane steered, a rocket homing): the body keeps its
      // own position. The transform may show an interpolated one, up to a
      // step behind; placing the body there would throw away the rest of
      // the last step, and a body turned every frame would crawl.
      float angle = PlanarAngle(t);
      body->SetTransform(body->GetPosition(), angle);
      rb->lastRotation = r;
      rb->lastAngle = angle;
    }
    if (rb->pendingPosition || rb->pendingRotation) {
      b2Vec2 at = body->GetPosition();
      float angle = body->GetAngle();
      if (rb->pendingPosition) at.Set(rb->pendingPosition->x, rb->pendingPosition->y);
      if (rb->pendingRotation) angle = *rb->pendingRotation * Deg2Rad;
      body->SetTransform(at, angle);
      rb->pendingPosition.reset();
      rb->pendingRotation.reset();
    }
    // Where the step starts from, after any placing above: a body put
    // somewhere does not slide there on screen.
    b2Vec2 from = body->GetPosition();
    rb->stepFrom = {from.x, from.y};
    if (rb->bodyType != Body2D::BodyType::Static) {
      body->SetLinearVelocity({rb->velocity.x, rb->velocity.y});
      body->SetAngularVelocity(rb->angularVelocity * Deg2Rad);
    }
  }

  for (Shape2D* collider : colliders) {
    if (!collider->isActiveAndEnabled()) {
      if (collider->built) collider->Tear();
      continue;
    }
    Body2D* rb = collider->attachedRigidbody();
    if (rb && !rb->body) continue;  // its body is made at the next step
    if (!collider->built || collider->dirty || rb != collider->builtOn) {
      collider->Tear();
      collider->Build(rb);
    }
    if (collider->ownBody) {
      Transform& t = collider->transform();
      glm::vec3 p = t.position();
      glm::quat r = t.rotation();
      if (p != collider->lastPosition || r != collider->lastRotation) {
        collider->ownBody->SetTransform({p.x, p.y}, PlanarAngle(t));
        collider->lastPosition = p;
        collider->lastRotation = r;
      }
    }
  }
}

void Physics2D::HandBack() {
  for (Body2D* rb : bodies) {
    b2Body* body = rb->body;
    if (!body || !body->IsEnabled() || rb->bodyType == Body2D::BodyType::Static) continue;
    Transform& t = rb->transform();
    b2Vec2 at = body->GetPosition();
    float angle = body->GetAngle();
    glm::vec3 p = t.position();
    if (p.x != at.x || p.y != at.y) t.SetPosition({at.x, at.y, p.z});
    if (angle != rb->lastAngle) t.SetRotation(RotationZ((angle - rb->lastAngle) * Rad2Deg) * t.rotation());
    b2Vec2 v = body->GetLinearVelocity();
    rb->velocity = {v.x, v.y};
    rb->angularVelocity = body->GetAngularVelocity() * Rad2Deg;
    rb->lastPosition = t.position();
    rb->lastRotation = t.rotation();
    rb->lastAngle = angle;
    rb->stepTo = {at.x, at.y};
  }
}

void Physics2D::Step(float dt) {
  CatchUp();
  world->Step(dt, velocityIterations, positionIterations);
  HandBack();
}

std::vector<Physics2D::Contact> Physics2D::TakeBeganContacts() {
  std::vector<Contact> out;
  out.swap(began);
  return out;
}

}  // namespace engine
