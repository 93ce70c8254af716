/*
 * Keeps a button's tap listeners in the order added and runs them. Tap wraps RunListeners and
 * compares the count of started sounds before and after, so the shared tap sound plays only when
 * no listener started one.
 */
#include "engine/Button.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/audio/Audio.h"

namespace engine {

// Ids count up from 1 and aren't reused, so an old id can't remove a later listener.
int Button::AddListener(std::function<void()> call, std::string handler) {
  listeners.push_back({std::move(handler), std::move(call), nextId});
  return nextId++;
}

void Button::RemoveListener(int id) {
  std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() { listeners.clear(); }

bool Button::IsBoundTo(const std::string& handler) const {
  return std::any_of(listeners.begin(), listeners.end(), [&](const Listener& l) { return l.handler == handler; });
}

void Button::Tap() {
  if (!interactable || !isActiveAndEnabled()) return;
  audio::Audio& audio = audio::Audio::Get();
  std::uint64_t soundsBefore = audio.startedCount();
  RunListeners();
  if (!tapSound.empty() && audio.startedCount() == soundsBefore) audio.Play(tapSound);
}

void Button::RunListeners() {
  // Checked here as well as in Tap, because this can be called directly.
  if (!interactable || !isActiveAndEnabled()) return;
  // A listener may rebuild the very list it sits in (a hangar row), so run a copy.
  auto copy = listeners;
  for (const auto& l : copy) World::RunHandler(*this, l.handler.empty() ? "tap" : l.handler.c_str(), l.call);
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return gameObject().GetComponent<Graphic>();
}

}  // namespace engine
