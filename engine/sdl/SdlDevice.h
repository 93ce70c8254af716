#pragma once
// Device services on a desktop. A vibration rumbles a connected game
// controller, or, with none, shakes the overlay for a moment (there is no
// motor to buzz). The screen saver is held off while the game asks for the
// screen to stay awake. Sharing puts the text on the clipboard and says so
// on screen, since a desktop has no share sheet. Nothing here ever fails
// the caller: a service the machine lacks does nothing.

#include <string>

#include <SDL.h>

#include "engine/Device.h"

namespace engine {

class World;

class SdlDevice final : public Device {
 public:
  static constexpr const char* SharedMessage = "Link copied to clipboard";
  static constexpr const char* NotSharedMessage = "Could not copy the link";

  // Needs SDL's video and game-controller parts started; `world` is where
  // the overlay to shake and the on-screen message live.
  explicit SdlDevice(World& world);
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  void Vibrate() override;
  void KeepScreenAwake(bool awake) override;
  std::string ApplicationIdentifier() const override;
  void Share(const std::string& title, const std::string& text) override;
  std::string ClipboardText() const override;
  bool CanQuit() const override;
  void Quit() override;
  bool TouchDevice() const override;

  // Controllers plugged in or pulled out while the game runs.
  void HandleEvent(const SDL_Event& event);

 private:
  void OpenFirstController();

  World& world;
  SDL_GameController* controller = nullptr;
};

}  // namespace engine
