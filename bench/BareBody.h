#pragma once
// The floor the physics figures are measured against: a bare Box2D sensor
// body with the same convex pieces a game actor's collider has.

#include <vector>

#include <box2d/box2d.h>
#include <glm/glm.hpp>

inline b2Body* AddBareSensorBody(b2World& box, glm::vec2 position, glm::vec2 velocity,
                                 const std::vector<std::vector<glm::vec2>>& pieces) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.gravityScale = 0.0f;
  def.position.Set(position.x, position.y);
  def.linearVelocity.Set(velocity.x, velocity.y);
  b2Body* body = box.CreateBody(&def);
  for (const auto& piece : pieces) {
    std::vector<b2Vec2> corners;
    for (glm::vec2 c : piece) corners.emplace_back(c.x, c.y);
    b2PolygonShape shape;
    shape.Set(corners.data(), static_cast<int32>(corners.size()));
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.isSensor = true;
    body->CreateFixture(&fixture);
  }
  return body;
}
