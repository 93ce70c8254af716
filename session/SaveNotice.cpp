#include "session/SaveNotice.h"

#include "engine/prefs/PrefStore.h"

namespace session {

void SaveNotice::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("noticeObj", noticeObj.get());
  visitor.Text("noticeText", noticeText.get());
}

void SaveNotice::OnLateFrame() {
  const auto status = engine::PrefStore::Get().Status();
  const std::string words = status.saving ? std::string() : Lead + status.problem;
  if (words == shown) return;
  shown = words;
  // The text changes only when the problem does, so it is not rendered anew
  // every frame.
  if (auto* text = noticeText.get()) text->text = words;
  if (auto* object = noticeObj.get()) object->SetActive(!words.empty());
}

}  // namespace session
