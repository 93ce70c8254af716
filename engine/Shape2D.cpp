#include "engine/Shape2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/PortableMath.h"
#include "engine/Outline.h"
#include "engine/Physics2D.h"
#include "engine/Body2D.h"
#include "engine/World.h"

namespace engine {
namespace {

std::uint64_t nextSerial = 1;

// Corners closer than this are one corner to Box2D (it welds them); a piece
// must keep three that are further apart.
constexpr float weldDistance = 2.0f * b2_linearSlop;
constexpr float minPieceArea = 1e-4f;

// The corners as Box2D will accept them, or fewer than three when the
// piece is too small or too thin to be a polygon at all.
std::vector<b2Vec2> Acceptable(const std::vector<glm::vec2>& corners) {
  std::vector<b2Vec2> out;
  for (glm::vec2 c : corners) {
    b2Vec2 v(c.x, c.y);
    bool near = false;
    for (const b2Vec2& kept : out)
      if (b2DistanceSquared(kept, v) < weldDistance * weldDistance) near = true;
    if (!near) out.push_back(v);
  }
  if (out.size() > b2_maxPolygonVertices) out.resize(b2_maxPolygonVertices);
  outline::Polygon check;
  for (const b2Vec2& v : out) check.emplace_back(v.x, v.y);
  if (out.size() < 3 || std::abs(outline::SignedArea(check)) < minPieceArea) out.clear();
  return out;
}

}  // namespace

Shape2D::Shape2D() : serial(nextSerial++) {}

void Shape2D::OnCreate() {
  physics = &world().physics();
  physics->Register(*this);
}

Shape2D::~Shape2D() {
  if (physics) physics->Unregister(*this);
}

Body2D* Shape2D::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* body = t->gameObject().GetComponent<Body2D>()) return body;
  return nullptr;
}

void Shape2D::Build(Body2D* body) {
  Transform& t = transform();
  if (body) {
    hostBody = body->body;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    glm::vec3 p = t.position();
    glm::vec3 right = t.right();
    def.position.Set(p.x, p.y);
    def.angle = engine::portable::Atan2(right.y, right.x);
    ownBody = physics->box2d().CreateBody(&def);
    hostBody = ownBody;
    lastPosition = p;
    lastRotation = t.rotation();
  }
  builtOn = body;
  built = true;
  dirty = false;
  // Corners go through the object's full transform into the world, then
  // into the host body's frame, so an offset child, its scale and its turn
  // all shape the pieces.
  glm::mat4 toWorld = t.LocalToWorldMatrix();
  for (const auto& piece : shape) {
    std::vector<glm::vec2> local;
    local.reserve(piece.size());
    for (glm::vec2 corner : piece) {
      glm::vec4 w = toWorld * glm::vec4(corner + offset, 0.0f, 1.0f);
      b2Vec2 inBody = hostBody->GetLocalPoint({w.x, w.y});
      local.emplace_back(inBody.x, inBody.y);
    }
    // A mirrored object turns its pieces inside out; Box2D wants them
    // counter-clockwise.
    if (outline::SignedArea(local) < 0.0f) std::reverse(local.begin(), local.end());
    std::vector<b2Vec2> corners = Acceptable(local);
    if (corners.size() < 3) continue;
    b2PolygonShape polygon;
    polygon.Set(corners.data(), static_cast<int32>(corners.size()));
    b2FixtureDef def;
    def.shape = &polygon;
    def.isSensor = isTrigger;
    def.density = 1.0f;
    def.friction = 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixtures.push_back(hostBody->CreateFixture(&def));
  }
}

void Shape2D::Tear() {
  // Destroying a touching fixture makes Box2D report the end of its
  // contacts, which keeps the physics world's touching pairs right.
  if (hostBody && hostBody != ownBody)
    for (b2Fixture* fixture : fixtures) hostBody->DestroyFixture(fixture);
  fixtures.clear();
  if (ownBody) physics->box2d().DestroyBody(ownBody);
  ownBody = nullptr;
  hostBody = nullptr;
  builtOn = nullptr;
  built = false;
}

}  // namespace engine
