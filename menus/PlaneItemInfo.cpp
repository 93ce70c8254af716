/*
 * Names a hangar entry by its index and hands its references to a visitor.
 */
#include "menus/PlaneItemInfo.h"

namespace menus {

const char* PlaneItemInfo::ZoneName() const {
  // Kept in a member so the returned pointer outlives the call.
  zoneName = "PlaneItemInfo[" + std::to_string(index) + "]";
  return zoneName.c_str();
}

void PlaneItemInfo::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Text("counterText", counterText.get());
  visitor.Object("lockObj", lockObj.get());
  visitor.Object("notificationObj", notificationObj.get());
}

}  // namespace menus
