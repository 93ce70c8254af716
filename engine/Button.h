#pragma once
// A tappable button. Its tap listeners are bound by operation name in the
// scene data (so tools can find "the button bound to OnPlayBtnClicked") or
// added at run time; either kind can be removed.

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Button : public Component {
 public:
  struct Listener {
    std::string handler;  // the bound operation's name; empty for anonymous ones
    std::function<void()> call;
    int id = 0;
  };

  bool interactable = true;

  // Returns an id for RemoveListener.
  int AddListener(std::function<void()> call, std::string handler = {});
  void RemoveListener(int id);
  void RemoveAllListeners();
  bool IsBoundTo(const std::string& handler) const;
  const std::vector<Listener>& Listeners() const { return listeners; }

  // A completed tap: every listener, in the order added. Each runs isolated,
  // so one failing listener does not stop the others.
  void Tap();

 private:
  std::vector<Listener> listeners;
  int nextId = 1;
};

}  // namespace engine
