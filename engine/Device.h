#pragma once
// Device services behind one interface, with a desktop side and a phone side:
// one-shot vibration, keeping the screen awake, the application's identifier
// and the share sheet. None of them ever fails the caller.
//
// Until a backend installs its own, a quiet device that only counts what was
// asked of it is in place (the headless driver and the tests use it).

#include <memory>
#include <string>

namespace engine {

class Device {
 public:
  virtual ~Device() = default;
  virtual void Vibrate() = 0;
  virtual void KeepScreenAwake(bool awake) = 0;
  virtual std::string ApplicationIdentifier() const = 0;
  virtual void Share(const std::string& title, const std::string& text) = 0;
  // Whether the game may offer to quit: a desktop window yes, a phone no
  // (a phone's app is left, not quit).
  virtual bool CanQuit() const { return false; }
  // Asks the platform to end the game as its close button would.
  virtual void Quit() {}
  // Whether the player plays with a finger here (a phone, a tablet, a
  // touch screen with no keyboard in sight): the game then offers buttons
  // for what keys do elsewhere, and its texts name what a finger does.
  virtual bool TouchDevice() const { return false; }
  // The text on the system's clipboard, for a Paste button (empty when
  // there is none, or the platform does not hand it out).
  virtual std::string ClipboardText() const { return {}; }
  // The address a link to the game itself starts with (a browser page's,
  // without its fragment); empty where the game is no page.
  virtual std::string PageAddress() const { return {}; }

  static Device& Get();
  static void Install(std::unique_ptr<Device> device);
};

// Counts requests; does nothing else.
class QuietDevice final : public Device {
 public:
  void Vibrate() override { ++vibrations; }
  void KeepScreenAwake(bool awake) override { screenAwake = awake; }
  std::string ApplicationIdentifier() const override;
  void Share(const std::string& title, const std::string& text) override;
  bool CanQuit() const override { return true; }
  void Quit() override { ++quitRequests; }
  bool TouchDevice() const override { return touchDevice; }
  std::string ClipboardText() const override { return clipboard; }
  std::string PageAddress() const override { return pageAddress; }

  bool touchDevice = false;
  std::string clipboard;  // what ClipboardText() says (a test sets it)
  std::string pageAddress;  // what PageAddress() says  // what TouchDevice() says (a test sets it)
  int vibrations = 0;
  int quitRequests = 0;
  bool screenAwake = false;
  std::string lastShareTitle;
  std::string lastShareText;
};

}  // namespace engine
