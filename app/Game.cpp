#include "app/Game.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "config/GameData.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "menus/MainMenuManager.h"
#include "scenes/SceneParts.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point processStart = Clock::now();

// How long the process ran before main(): the kernel's record of its start
// (in clock ticks since boot, /proc/self/stat field 22) against the boot
// clock now. Loading the shared libraries is part of the wait a player
// sees; the tick (10 ms) rounds the start down, so this never flatters.
Clock::duration TimeBeforeMain() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return {};
  // The command name is in parentheses and may hold spaces; fields count
  // from after its closing one (which is field 2).
  std::size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) std::from_chars(field.data(), field.data() + field.size(), startTicks);
  long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec boot{};
  if (startTicks == 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return {};
  double since = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 -
                 static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond);
  if (since <= 0.0 || since > 60.0) return {};
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(since));
}

double MillisecondsSinceStart() {
  return std::round(std::chrono::duration<double, std::milli>(Clock::now() - processStart).count() * 10.0) / 10.0;
}

double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::round(static_cast<double>(usage.ru_maxrss) / 1024.0 * 10.0) / 10.0;  // ru_maxrss is in KiB
}

// The main menu's Play button would take a tap now: it is up, interactable,
// and nothing covers its middle.
bool PlayTakesTap(engine::World& world) {
  engine::ui::Canvas* canvas = engine::ui::Canvas::Find(world);
  if (!canvas || !canvas->Visible()) return false;
  for (engine::Button* button : world.FindComponents<engine::Button>()) {
    if (!button->IsBoundTo("OnPlayBtnClicked") || !button->interactable || !button->isActiveAndEnabled()) continue;
    auto* rect = button->gameObject().GetComponent<engine::ui::UiRect>();
    if (rect && canvas->ButtonAt(rect->ScreenRect().center()) == button) return true;
  }
  return false;
}

// --startup-report: after each presented frame, notes the first one that
// showed the main menu and the first in which its Play button takes a tap,
// then prints the line and stops the game. A menu that never comes still
// ends the run (with nulls) rather than leave a measuring script waiting.
class StartupReport final {
 public:
  explicit StartupReport(engine::World& world) : world(world) {}

  bool AfterPresent() {
    ++frames;
    engine::ui::Canvas* canvas = engine::ui::Canvas::Find(world);
    if (!firstFrameMs && canvas && canvas->Visible() && world.FindComponent<menus::MainMenuManager>())
      firstFrameMs = MillisecondsSinceStart();
    if (firstFrameMs && PlayTakesTap(world)) acceptsTapMs = MillisecondsSinceStart();
    if (!acceptsTapMs && frames < giveUpAfterFrames) return true;
    auto figure = [](const std::optional<double>& ms) { return ms ? nlohmann::ordered_json(*ms) : nullptr; };
    nlohmann::ordered_json line = {
        {"firstFrameMs", figure(firstFrameMs)}, {"acceptsTapMs", figure(acceptsTapMs)}, {"peakRssMiB", PeakMemoryMiB()}};
    std::cout << line.dump() << std::endl;
    return false;
  }

 private:
  static constexpr int giveUpAfterFrames = 600;
  engine::World& world;
  int frames = 0;
  std::optional<double> firstFrameMs;
  std::optional<double> acceptsTapMs;
};

// Why a packaged GameData.json was not read at all, or nothing when it was:
// the asset loader passes over a file that does not say it is a GameData.
std::string WhyGameDataUnread() {
  const auto text = engine::Resources::LoadDataAsset(config::GameData::TypeName);
  if (!text) return {};
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) return "is not a JSON object";
  const auto type = json.find("$type");
  if (type == json.end()) return "has no \"$type\": \"GameData\" entry, so none of it was read";
  if (*type != config::GameData::TypeName)
    return "says \"$type\": " + type->dump() + " where \"GameData\" belongs, so none of it was read";
  return {};
}

}  // namespace

void NoteProcessStart() { processStart = Clock::now() - TimeBeforeMain(); }

std::string StartGame(engine::World& world, const Options& options) {
  if (options.prefsDir) engine::PrefStore::Get().SetDirectory(*options.prefsDir);
  if (options.seed) engine::Random::Seed(*options.seed);
  try {
    config::GameData& data = config::GameData::Instance();
    if (std::string missing = data.MissingCatalogue(); !missing.empty()) {
      bool packaged = engine::Resources::Find("GameData.json").has_value();
      const std::string unread = packaged ? WhyGameDataUnread() : std::string();
      return std::string("the configuration asset GameData ") +
             (packaged ? "(" + (engine::Resources::Root() / "GameData.json").string() + ")" : "is missing from " +
                                                                                             engine::Resources::Root().string()) +
             (!packaged ? "; the game has no catalogue (" + missing + ")"
              : !unread.empty() ? " " + unread
                                : " has " + missing);
    }
  } catch (const std::exception& error) {
    return std::string("the configuration asset is broken: ") + error.what();
  }
  world.MakeCurrent();
  scenes::RegisterScenes(world);
  world.LoadScene(scenes::LoaderSceneName);
  return {};
}

int RunWindowGame(const Options& options) {
  engine::World world;
  if (std::string error = StartGame(world, options); !error.empty()) {
    std::cerr << "skydart: " << error << "\n";
    return 1;
  }
  engine::WindowOptions window;
  window.maxFrames = options.frames;
  StartupReport report(world);
  if (options.startupReport) window.afterPresent = [&report] { return report.AfterPresent(); };
  return engine::RunWindow(world, window, [](bool quitting) {
    if (quitting)
      engine::PrefStore::Get().Close();
    else
      engine::PrefStore::Get().SyncNow();
  });
}

}  // namespace app
