/*
 * Passes the game's device requests to functions of the page's script, turning strings and flags
 * into the plain C values they take. Feedback on the screen, the shake when skydart_vibrate
 * returns 0 and the message after a share, goes through the world's canvas and is dropped when
 * there is none.
 */
#include "engine/web/WebDevice.h"

#include <emscripten.h>

#include "engine/Identity.h"
#include "engine/World.h"
#include "engine/sdl/SdlDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/web/WebPage.h"

// The page's side (web/library.js).
extern "C" {
int skydart_vibrate(int milliseconds);
void skydart_keep_awake(int awake);
void skydart_share(const char* title, const char* text);
int skydart_coarse_pointer();
}

namespace engine {
namespace {

constexpr int vibrateMilliseconds = 250;
constexpr float shakeSeconds = 0.3f;
constexpr float shakePixels = 10.0f;

}  // namespace

void WebDevice::Vibrate() {
  if (skydart_vibrate(vibrateMilliseconds)) return;
  if (ui::Canvas* canvas = ui::Canvas::Find(world)) canvas->Shake(shakeSeconds, shakePixels);
}

void WebDevice::KeepScreenAwake(bool awake) { skydart_keep_awake(awake ? 1 : 0); }

std::string WebDevice::ApplicationIdentifier() const { return AppIdentity::Get().appId; }

void WebDevice::Share(const std::string& title, const std::string& text) {
  skydart_share(title.c_str(), text.c_str());
}

std::string WebDevice::PageAddress() const {
  // The address without its query or fragment. The returned string copies the text out of the
  // buffer Emscripten reuses on its next such call.
  return emscripten_run_script_string("location.origin + location.pathname");
}

bool WebDevice::TouchDevice() const {
  // Asked every frame; the page's kind of pointer is asked once.
  static const bool coarse = skydart_coarse_pointer() != 0;
  // PageTouched is read afresh on each call, since the first touch may come later.
  return coarse || PageTouched();
}

void WebDevice::Shared(bool copied) {
  if (ui::Canvas* canvas = ui::Canvas::Find(world))
    canvas->ShowMessage(copied ? SdlDevice::SharedMessage : SdlDevice::NotSharedMessage);
}

}  // namespace engine
