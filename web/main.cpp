// Sky Dart in a browser page: the game starts as it does on the desktop, its
// saved progress in the page's IndexedDB-backed folder (mounted and loaded by
// web/pre.js before this runs), and a few calls for the page's script and
// for the browser test.

#include <emscripten.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerAudio.h"
#include "engine/prefs/PrefStore.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/web/WebDevice.h"
#include "engine/web/WebPage.h"
#include "menus/FlightsManager.h"
#include "menus/MainMenuManager.h"
#include "scenes/SceneParts.h"
#include "session/FlightRecord.h"
#include "session/FlightRecorder.h"

namespace {

// The folder web/pre.js keeps in IndexedDB.
constexpr const char* storeFolder = "/skydart";
// Frames after the first menu frame before a first visit's store is made:
// past the frame that opens the sound, so the two do not add up in one.
constexpr int storeMadeAfterFrames = 3;

engine::World& TheWorld() {
  static engine::World world;
  return world;
}

// A flight the page's link carried (web/pre.js put it, or why it could not,
// beside the game's files): it plays once the menu is up, checked as a
// dropped file is, and then its sky is offered; a damaged one says why over
// the menu.
void PlayLinkedFlight(engine::World& world) {
  auto* flights = world.FindComponent<menus::FlightsManager>(true);
  std::error_code ec;
  if (!flights) return;
  if (std::filesystem::exists("/link.error", ec)) {
    std::ifstream in("/link.error");
    std::string why;
    std::getline(in, why);
    engine::Log::Warning("the flight in the page's link ", why.substr(0, 200));
    flights->ShowWith("The flight in this link cannot be played: it " + why.substr(0, 200));
  } else if (std::filesystem::exists("/link.skyflight", ec)) {
    flights->PlayRecordFile("/link.skyflight", "The flight in this link");
  }
}

// The sounds come in a file of their own, fetched by the page once the code
// and the data are in (web/pre.js); it says when they are in the page's
// files.
bool soundsArrived = false;

}  // namespace

extern "C" {

// The page has put the sounds beside their manifest (or given up on them:
// the game then says it plays silent).
EMSCRIPTEN_KEEPALIVE void skydart_sounds_arrived() { soundsArrived = true; }

// The page's side (web/library.js).
void skydart_first_menu_frame();
void skydart_failed(const char* message);

// The state of the game as the headless driver's `dump` prints it, for the
// browser test. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* skydart_dump() {
  static std::string text;
  // Whoever reads the state (the page's test) also reads the names of the
  // effects played, which are kept from then on, as for the headless driver.
  engine::audio::Audio::Get().KeepPlayed(true);
  text = app::DumpState(TheWorld());
  return text.c_str();
}

// For the browser test: where on the logical screen (origin top-left, y
// down, as the page's canvas) the active button bound to `handler` is, and
// how the pointer was pressed so far, as one JSON object. The text stays
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* skydart_probe(const char* handler) {
  static std::string text;
  engine::World& world = TheWorld();
  std::string button = "null";
  for (engine::Button* b : world.FindComponents<engine::Button>()) {
    if (!b->IsBoundTo(handler) || !b->isActiveAndEnabled()) continue;
    if (auto* rect = b->gameObject().GetComponent<engine::ui::UiRect>()) {
      engine::ui::Rect r = rect->ScreenRect();
      glm::vec2 c = r.center();
      button = "{\"x\":" + std::to_string(c.x) + ",\"y\":" + std::to_string(engine::Screen::height - c.y) +
               ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height) + "}";
      break;
    }
  }
  engine::PagePresses presses = engine::PagePressCounts();
  text = "{\"button\":" + button + ",\"touchPresses\":" + std::to_string(presses.touch) +
         ",\"mousePresses\":" + std::to_string(presses.mouse) +
         ",\"framesDrawn\":" + std::to_string(engine::PageFramesDrawn()) + "}";
  return text.c_str();
}

// The page is being hidden or closed, or a gathered save is due: everything
// written goes to IndexedDB now.
EMSCRIPTEN_KEEPALIVE void skydart_save_now() { engine::PrefStore::Get().SyncNow(); }

// The last flight as a link's fragment ("" before any flight ended): the
// page's "copy link", and the browser test's way to send a flight.
EMSCRIPTEN_KEEPALIVE const char* skydart_last_flight_link() {
  static std::string text;
  const session::FlightRecord* last = session::FlightRecorder::Get().LastRecord();
  text = last ? session::RecordLinkFragment(*last) : std::string();
  return text.c_str();
}

// The page's own text box stands in for the keyboard while the game wants
// text (the flights panel's field): a phone shows its keyboard only for a
// focused text box, and a paste lands there too. Its text comes here.
EMSCRIPTEN_KEEPALIVE int skydart_text_wanted() { return TheWorld().input().TextWanted() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void skydart_type(const char* text) {
  if (text) TheWorld().input().TypeText(text);
}
EMSCRIPTEN_KEEPALIVE void skydart_erase() { TheWorld().input().EraseText(); }

// The clipboard's answer to a share without a share sheet.
EMSCRIPTEN_KEEPALIVE void skydart_shared(int copied) {
  if (engine::WebDevice* device = engine::PageDevice()) device->Shared(copied != 0);
}

}  // extern "C"

int main() {
  engine::World& world = TheWorld();
  app::Options options;
  options.prefsDir = storeFolder;
  // A first visit's store is made once the menu is up, not on the way to it:
  // which tab writes the save was settled by the page before the game
  // started (web/pre.js), so nothing waits on the file being there.
  engine::PrefStore::Get().DeferFileCreation(true);
  if (std::string error = app::StartGame(world, options); !error.empty()) {
    std::cerr << "skydart: " << error << "\n";
    skydart_failed(error.c_str());
    return 1;
  }
  engine::PageOptions page;
  page.atRest = [&world] { return app::AtRest(world); };
  // The loader's one frame shows nothing: the game's scene, once it is
  // loaded, is the first screen.
  page.firstScreenReady = [&world] { return world.ActiveScene() != scenes::LoaderSceneName; };
  page.afterPresent = [&world, menuShown = false, soundOpen = false, framesSince = 0]() mutable {
    if (!menuShown) {
      engine::ui::Canvas* canvas = engine::ui::Canvas::Find(world);
      if (!canvas || !canvas->Visible() || !world.FindComponent<menus::MainMenuManager>()) return;
      menuShown = true;
      skydart_first_menu_frame();
      PlayLinkedFlight(world);
      framesSince = 0;
    } else {
      // A few frames on, what the first screen stored again goes into the
      // file (made now on a first visit), and the file to the browser.
      if (++framesSince == storeMadeAfterFrames) engine::PrefStore::Get().SyncNow();
    }
    // SDL2_mixer on the browser's audio, opened on the game's thread (a
    // page has no other) once the menu is up and the sounds are in: making
    // the browser's audio context is a tenth of a slow phone's start, and
    // the browser keeps the page silent until the first tap or key anyway.
    // Until then the game plays on the silent backend; the music's state
    // carries over.
    if (!soundOpen && soundsArrived) {
      soundOpen = true;
      engine::audio::Audio::Install(
          std::make_unique<engine::audio::MixerAudio>(engine::audio::MixerAudio::Opening::AtOnce));
    }
  };
  if (!engine::RunPage(world, std::move(page))) {
    skydart_failed("this browser cannot draw the game (no WebGL)");
    return 1;
  }
  return 0;
}
