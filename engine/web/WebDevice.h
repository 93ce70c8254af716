#pragma once
// Device services in a browser, through the page's script (web/library.js):
// a vibration through the Vibration API where the browser has one (else the
// overlay shakes, as on a desktop); keeping the screen awake through the
// Screen Wake Lock API where it is offered; sharing through the Web Share
// API, else the text goes on the clipboard and a message says so. A page
// on a touch screen says so, and the game offers a finger's ways there. Nothing
// here ever fails the caller: what the browser lacks or refuses does nothing.

#include <string>

#include "engine/Device.h"

namespace engine {

class World;

class WebDevice final : public Device {
 public:
  explicit WebDevice(World& world) : world(world) {}

  void Vibrate() override;
  void KeepScreenAwake(bool awake) override;
  std::string ApplicationIdentifier() const override;
  void Share(const std::string& title, const std::string& text) override;
  // A page whose main pointer is coarse (a finger), or that has been
  // touched, is played by touch.
  bool TouchDevice() const override;
  std::string PageAddress() const override;

  // The page's answer to a clipboard share: copied or not.
  void Shared(bool copied);

 private:
  World& world;
};

}  // namespace engine
