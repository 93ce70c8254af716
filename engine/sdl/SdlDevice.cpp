/*
 * Answers the game's device requests through SDL, holding at most one open controller. The
 * constructor opens the first one found, and HandleEvent must be given SDL's controller events to
 * keep that choice current. Vibrate and Share look up the world's canvas on each call and go
 * without it when there is none.
 */
#include "engine/sdl/SdlDevice.h"

#include "engine/Identity.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

constexpr Uint32 rumbleMilliseconds = 250;
constexpr float shakeSeconds = 0.3f;
constexpr float shakePixels = 10.0f;

}  // namespace

SdlDevice::SdlDevice(World& w) : world(w) { OpenFirstController(); }

SdlDevice::~SdlDevice() {
  if (controller) SDL_GameControllerClose(controller);
}

void SdlDevice::OpenFirstController() {
  // Keeps a controller that is already open, so a second one plugged in neither replaces nor leaks
  // it.
  if (controller || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if ((controller = SDL_GameControllerOpen(i))) return;
}

void SdlDevice::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    OpenFirstController();
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller) {
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    // For a removal, SDL gives the instance id in this field, not a device index, so that is what
    // is compared; another controller's removal changes nothing.
    if (joystick && SDL_JoystickInstanceID(joystick) == event.cdevice.which) {
      SDL_GameControllerClose(controller);
      // Cleared before the search, which returns at once while a controller is set.
      controller = nullptr;
      OpenFirstController();
    }
  }
}

std::string SdlDevice::ApplicationIdentifier() const { return AppIdentity::Get().appId; }

void SdlDevice::Vibrate() {
  // A controller without a motor reports an error; then the overlay shakes.
  if (controller && SDL_GameControllerRumble(controller, 0xC000, 0xFFFF, rumbleMilliseconds) == 0) return;
  if (ui::Canvas* canvas = ui::Canvas::Find(world)) canvas->Shake(shakeSeconds, shakePixels);
}

void SdlDevice::KeepScreenAwake(bool awake) {
  if (awake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void SdlDevice::Share(const std::string& title, const std::string& text) {
  (void)title;  // a clipboard holds only the text
  bool copied = SDL_SetClipboardText(text.c_str()) == 0;
  if (!copied) Log::Warning(std::string("cannot copy the link: ") + SDL_GetError());
  if (ui::Canvas* canvas = ui::Canvas::Find(world)) canvas->ShowMessage(copied ? SharedMessage : NotSharedMessage);
}

std::string SdlDevice::ClipboardText() const {
  if (!SDL_HasClipboardText()) return {};
  char* text = SDL_GetClipboardText();
  std::string copied = text ? text : "";
  // SDL allocated the text, so SDL frees it, after the copy is made.
  SDL_free(text);
  return copied;
}

bool SdlDevice::CanQuit() const {
  const char* platform = SDL_GetPlatform();
  return std::string(platform) != "Android" && std::string(platform) != "iOS" &&
         std::string(platform) != "Emscripten";
}

bool SdlDevice::TouchDevice() const {
  const std::string platform = SDL_GetPlatform();
  return platform == "Android" || platform == "iOS";
}

// Only queues the event, so the call returns and the caller runs on.
void SdlDevice::Quit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace engine
