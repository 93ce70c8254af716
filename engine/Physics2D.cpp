#include "engine/Physics2D.h"

namespace engine {

Physics2D::Physics2D() = default;
Physics2D::~Physics2D() = default;

void Physics2D::Step(float dt) { (void)dt; }

std::vector<Physics2D::Contact> Physics2D::TakeBeganContacts() {
  std::vector<Contact> out;
  out.swap(began);
  return out;
}

}  // namespace engine
