#include "framework/TextTimer.h"

#include <cmath>
#include <string>

#include "engine/World.h"

namespace framework {

void TextTimer::OnShown() {
  timerCount = 0.0f;
  timerText = gameObject().GetComponent<engine::Text>();
}

void TextTimer::OnFrame() {
  timerCount += world().time().deltaTime;
  if (engine::Text* text = timerText.get()) text->text = TenthsText(timerCount);
}

// One decimal, halves rounded away from zero (0.25 s shows 0.3), as a
// player reads a stopwatch; printf would round them to even. The count is
// first taken to the nearest thousandth, so a float that lands just below a
// half (0.35f is 0.3499999...) still rounds as the half it stands for.
std::string TextTimer::TenthsText(float seconds) {
  const long long thousandths = std::llround(static_cast<double>(seconds) * 1000.0);
  const long long magnitude = thousandths < 0 ? -thousandths : thousandths;
  const long long tenths = (magnitude + 50) / 100;
  return std::string(thousandths < 0 && tenths ? "-" : "") + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10);
}

}  // namespace framework
