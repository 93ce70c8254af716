#include "session/Celebration.h"

#include <cmath>

#include "config/GameData.h"
#include "engine/Color.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace session {
namespace {

const engine::Color colours[] = {{1.0f, 0.86f, 0.25f, 1.0f}, {1.0f, 0.45f, 0.45f, 1.0f}, {0.45f, 0.85f, 1.0f, 1.0f},
                                 {0.55f, 0.95f, 0.55f, 1.0f}, {1.0f, 0.6f, 0.95f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

constexpr float gravity = -1400.0f;  // logical pixels per second squared

}  // namespace

void Celebration::Play(engine::Transform& around) {
  Clear();
  // Reduced motion: the badge or caption just shows, still; no confetti.
  if (config::GameData::Instance().reducedMotion) return;
  target = &around.gameObject();
  age = 0.0f;
  launched = false;
  for (int i = 0; i < confetti; ++i) {
    pattern = pattern * 1103515245u + 12345u;
    float spread = static_cast<float>(pattern >> 16 & 0xff) / 255.0f;
    float angle = 3.14159265f * (0.12f + 0.76f * static_cast<float>(i) / static_cast<float>(confetti)) + (spread - 0.5f) * 0.3f;
    float speed = 520.0f + 420.0f * spread;
    engine::GameObject& piece = world().CreateObject("Confetti", &transform());
    auto& r = piece.AddComponent<engine::ui::UiRect>();
    r.anchorMin = {0.0f, 0.0f};  // the celebration covers the screen: screen pixels
    r.anchorMax = {0.0f, 0.0f};
    bool strip = i % 3 == 0;
    r.sizeDelta = strip ? glm::vec2(8.0f, 22.0f) : glm::vec2(14.0f, 14.0f);
    auto& image = piece.AddComponent<engine::ui::Image>();
    image.color = colours[static_cast<std::size_t>(i) % std::size(colours)];
    if (!strip) {
      image.sprite = {"art/spark.svg"};
      r.sizeDelta = {26.0f, 26.0f};
    }
    image.raycastTarget = false;
    image.color.a = 0.0f;  // shown once launched
    pieces.push_back({&piece, {0.0f, 0.0f}, {std::cos(angle) * speed, std::sin(angle) * speed}, (spread - 0.5f) * 720.0f});
  }
}

void Celebration::OnLateFrame() {
  float dt = world().time().unscaledDeltaTime;
  if (!target && pieces.empty()) return;
  // The screen lays itself out once shown, so the confetti leaves from
  // where the target stands by then, not where it stood when asked.
  if (!launched) {
    launched = true;
    glm::vec2 from(0.0f);
    if (auto* t = target.get()) {
      auto* rect = t->GetComponent<engine::ui::UiRect>();
      from = rect ? rect->ScreenRect().center() : glm::vec2(t->transform().position());
    }
    for (Piece& p : pieces) p.at = from;
    dt = 0.0f;
  }
  age += dt;
  if (auto* t = target.get()) {
    // Pop: swell past its size and settle in 0.4 s, then a soft beat twice a second.
    float s = age < 0.15f   ? 0.4f + (peak - 0.4f) * age / 0.15f
              : age < 0.4f  ? peak - (peak - 1.0f) * (age - 0.15f) / 0.25f
                            : 1.0f + beat * std::pow(std::sin((age - 0.4f) * 3.14159265f * 2.0f), 2.0f);
    // Steps of 0.05, so a text is drawn at a handful of sizes, not a new one each frame.
    s = std::round(s * 20.0f) / 20.0f;
    s = std::min(s, peak);
    t->transform().localScale = {s, s, 1.0f};
  }
  float fade = age > confettiLife - 0.5f ? std::max(0.0f, (confettiLife - age) / 0.5f) : 1.0f;
  for (Piece& p : pieces) {
    if (!p.object) continue;
    p.velocity.y += gravity * dt;
    p.velocity *= std::pow(0.35f, dt);  // air drag, so it flutters down
    p.at += p.velocity * dt;
    if (auto* r = p.object->GetComponent<engine::ui::UiRect>()) r->anchoredPosition = p.at;
    p.object->transform().localRotation =
        p.object->transform().localRotation * glm::angleAxis(glm::radians(p.spin * dt), glm::vec3(0.0f, 0.0f, 1.0f));
    if (auto* image = p.object->GetComponent<engine::ui::Image>()) image->color.a = fade;
  }
  // It ends with its confetti: the target settles at its own size.
  if (age >= confettiLife) Clear();
}

int Celebration::piecesFlying() const {
  int n = 0;
  for (const Piece& p : pieces) n += p.object ? 1 : 0;
  return n;
}

void Celebration::Clear() {
  for (Piece& p : pieces)
    if (p.object) world().Destroy(*p.object);
  pieces.clear();
  if (auto* t = target.get()) t->transform().localScale = {1.0f, 1.0f, 1.0f};
  target.reset();
}

void Celebration::OnHidden() { Clear(); }

}  // namespace session
