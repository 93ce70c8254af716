#include "framework/TextAnim.h"

#include "engine/World.h"

namespace framework {

void TextAnim::OnShown() {
  mText = gameObject().GetComponent<engine::Text>();
  if (engine::Text* text = mText.get()) msg = text->text;
}

void TextAnim::OnFrame() {
  engine::Text* text = mText.get();
  if (!text) return;
  float half = 0.5f * time;
  // At exactly half a phase no rule applies and the text stays as it was.
  if (updateTime < half) text->text = msg + ". ";
  if (updateTime < time && updateTime > half) text->text = msg + "...";
  if (updateTime >= time) text->text = msg + "  ";
  if (updateTime >= 1.5f * time) updateTime = 0.0f;
  updateTime += world().time().deltaTime;
}

void TextAnim::OnHidden() {
  if (engine::Text* text = mText.get()) text->text = msg;
}

}  // namespace framework
