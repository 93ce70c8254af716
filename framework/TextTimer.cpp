#include "framework/TextTimer.h"

#include <cstdio>

#include "engine/World.h"

namespace framework {

void TextTimer::OnShown() {
  timerCount = 0.0f;
  timerText = gameObject().GetComponent<engine::Text>();
}

void TextTimer::OnFrame() {
  timerCount += world().time().deltaTime;
  if (engine::Text* text = timerText.get()) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(timerCount));
    text->text = buffer;
  }
}

}  // namespace framework
