/*
 * Builds the listing name into the mutable zoneName, because the returned pointer needs storage
 * that outlives the call; the next call overwrites it.
 */
#include "menus/BGAndParticleItenInfo.h"

namespace menus {

const char* BGAndParticleItenInfo::ZoneName() const {
  engine::Transform* row = transform().parent();
  zoneName = (row ? row->gameObject().name : std::string("BGAndParticleItenInfo")) + "[" + std::to_string(index) + "]";
  return zoneName.c_str();
}

void BGAndParticleItenInfo::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Text("points", points.get());
  visitor.Object("lockObj", lockObj.get());
}

}  // namespace menus
