#pragma once
// An event list that scene data binds in the editor: the tween that tells a
// panel it has faded in, the relay that fires when an object is shown.
// Listeners bound by the scene carry the name of the operation they call (so
// tools can find them); listeners added by code at run time may be anonymous.
// Invoke calls them in the order they were added. A listener that throws
// aborts the invocation, and so the handler that fired it, like any other
// error in a handler.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Event final {
 public:
  struct Listener {
    std::string handler;  // the bound operation's name; empty for anonymous ones
    std::function<void()> call;
    int id = 0;
  };

  // Returns an id for RemoveListener.
  int AddListener(std::function<void()> call, std::string handler = {});
  void RemoveListener(int id);
  void RemoveAllListeners();
  const std::vector<Listener>& Listeners() const { return listeners; }

  // A listener may change this very list (remove itself, say), so a copy runs.
  void Invoke() const;

 private:
  std::vector<Listener> listeners;
  int nextId = 1;
};

}  // namespace engine
