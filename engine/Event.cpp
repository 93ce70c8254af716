/*
 * Keeps listeners in the order they were added, under ids that count up from 1 and are not reused
 * after a removal.
 */
#include "engine/Event.h"

namespace engine {

int Event::AddListener(std::function<void()> call, std::string handler) {
  listeners.push_back({std::move(handler), std::move(call), nextId});
  return nextId++;
}

void Event::RemoveListener(int id) {
  std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
}

void Event::RemoveAllListeners() { listeners.clear(); }

void Event::Invoke() const {
  auto copy = listeners;
  for (const auto& l : copy)
    if (l.call) l.call();
}

}  // namespace engine
