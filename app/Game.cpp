#include "app/Game.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "config/GameData.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerAudio.h"
#include "engine/sdl/PictureCache.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "framework/ColorTween2.h"
#include "framework/CurveTween2.h"
#include "menus/MainMenuManager.h"
#include "scenes/SceneParts.h"
#include "session/Celebration.h"
#include "session/FlightCode.h"
#include "session/FlightRecorder.h"
#include "session/GamePlayManager.h"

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
  explicit StartupReport(engine::World& measured) : world(measured) {}

  bool AfterPresent() {
    ++frames;
    engine::ui::Canvas* canvas = engine::ui::Canvas::Find(world);
    if (!firstFrameMs && canvas && canvas->Visible() && world.FindComponent<menus::MainMenuManager>()) {
      firstFrameMs = MillisecondsSinceStart();
      soundMs = std::round(engine::audio::Audio::Get().busyMilliseconds() * 10.0) / 10.0;
    }
    if (firstFrameMs && PlayTakesTap(world)) acceptsTapMs = MillisecondsSinceStart();
    if (!acceptsTapMs && frames < giveUpAfterFrames) return true;
    auto figure = [](const std::optional<double>& ms) { return ms ? nlohmann::ordered_json(*ms) : nullptr; };
    nlohmann::ordered_json line = {{"firstFrameMs", figure(firstFrameMs)},
                                   {"acceptsTapMs", figure(acceptsTapMs)},
                                   {"peakRssMiB", PeakMemoryMiB()},
                                   {"soundMs", figure(soundMs)}};
    std::cout << line.dump() << std::endl;
    return false;
  }

 private:
  static constexpr int giveUpAfterFrames = 600;
  engine::World& world;
  int frames = 0;
  std::optional<double> firstFrameMs;
  std::optional<double> acceptsTapMs;
  // What the sound cost the game's thread before the first menu frame.
  std::optional<double> soundMs;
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

// The window's place, kept beside the saves in a small file of its own: it
// is the desktop's business, not progress, so it stays out of the store. A
// file that cannot be read is set aside (as a damaged store is) with one
// warning, and the window opens at its default place.
std::filesystem::path WindowPlacementFile() {
  std::filesystem::path dir = engine::PrefStore::Get().Directory();
  if (dir.empty()) dir = engine::PrefStore::DefaultDirectory();
  return dir / "window.json";
}

// The file is the player's to edit, or to replace by anything: a FIFO would
// block a plain open until some writer came, so it is opened without waiting
// and read only if it is a plain file of a sensible size.
static std::string ReadSmallFile(const std::filesystem::path& path) {
  constexpr off_t largest = 64 * 1024;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::strerror(errno));
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw std::runtime_error("not a plain file");
  }
  if (info.st_size > largest) {
    ::close(fd);
    throw std::runtime_error("too large");
  }
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= static_cast<std::size_t>(largest);)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

engine::WindowPlacement LoadWindowPlacement(const std::filesystem::path& file) {
  engine::WindowPlacement placement;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return placement;
  try {
    nlohmann::json j = nlohmann::json::parse(ReadSmallFile(file));
    // Whole numbers within the range, read wide: a plain get<int> wraps
    // 4294967896 round to 600 and turns 1e300 into whatever the cast makes.
    const auto within = [](const nlohmann::json& v, std::int64_t low, std::int64_t high) -> std::optional<int> {
      if (!v.is_number_integer()) return std::nullopt;
      if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) return std::nullopt;
      const std::int64_t n = v.get<std::int64_t>();
      if (n < low || n > high) return std::nullopt;
      return static_cast<int>(n);
    };
    const auto width = within(j.at("width"), 1, 16384);
    const auto height = within(j.at("height"), 1, 16384);
    if (!width || !height) throw std::runtime_error("a size out of range");
    placement.width = *width;
    placement.height = *height;
    if (j.contains("x") && j.contains("y")) {
      constexpr std::int64_t farthest = 1 << 20;
      const auto x = within(j["x"], -farthest, farthest);
      const auto y = within(j["y"], -farthest, farthest);
      if (x && y) {
        placement.x = *x;
        placement.y = *y;
      }
    }
    placement.fullscreen = j.value("fullscreen", false);
  } catch (const std::exception& error) {
    auto aside = file;
    aside += ".damaged";
    std::filesystem::rename(file, aside, ec);
    engine::Log::Warning("the window's place in " + file.string() + " cannot be read (" + error.what() +
                         "); it is kept as " + aside.string() + " and the window opens at its default place");
    return {};
  }
  return placement;
}

void SaveWindowPlacement(const std::filesystem::path& file, const engine::WindowPlacement& placement) {
  nlohmann::ordered_json j = {{"width", placement.width}, {"height", placement.height}};
  if (placement.x && placement.y) {
    j["x"] = *placement.x;
    j["y"] = *placement.y;
  }
  j["fullscreen"] = placement.fullscreen;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside and renamed over, so a crash mid-write leaves the old one.
  // The temporary file is made afresh, never opened through whatever has its
  // name already (a link planted there would be written through).
  auto temporary = file;
  temporary += ".tmp";
  const std::string text = j.dump() + "\n";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) ::close(fd);
  if (!written) {
    engine::Log::Warning("cannot remember the window's place in " + file.string());
    if (fd >= 0) ::unlink(temporary.c_str());
    return;
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) engine::Log::Warning("cannot remember the window's place in " + file.string() + ": " + ec.message());
}

// Nothing on screen moves by itself: no flight under way (or it is paused,
// its time stopped), no tween playing (the hangar badge's pulse, the
// result's fade) and no celebration (a new best's confetti).
bool AtRest(engine::World& world) {
  bool flying = config::GameData::Instance().isMovement && world.time().timeScale > 0.0f;
  auto celebrating = world.FindComponents<session::Celebration>();
  return !flying && world.FindComponents<framework::CurveTween2>().empty() &&
         world.FindComponents<framework::ColorTween2>().empty() &&
         std::none_of(celebrating.begin(), celebrating.end(), [](auto* c) { return c->playing(); });
}

engine::Identity GameIdentity() {
  return {.title = "Sky Dart",
          .appId = "io.skydart.game",
          .dataFolder = "skydart",
          .assetsVariable = "SKYDART_ASSETS",
          .iconAsset = "art/logo_mark.svg"};
}

void InstallIdentity() { engine::AppIdentity::Set(GameIdentity()); }

void InstallSound() { engine::audio::Audio::Install(std::make_unique<engine::audio::MixerAudio>()); }

void NoteProcessStart() { processStart = Clock::now() - TimeBeforeMain(); }

std::string StartGame(engine::World& world, const Options& options) {
  InstallIdentity();
  if (options.prefsDir) engine::PrefStore::Get().SetDirectory(*options.prefsDir);
  if (options.seed) {
    engine::Random::Seed(*options.seed);
    session::FlightRecorder::Get().SetSeedSource(*options.seed);
  }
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

bool AskForSky(const Options& options, std::string& error) {
  session::FlightRecorder& recorder = session::FlightRecorder::Get();
  if (options.fly) {
    auto code = session::DecodeFlightCode(*options.fly, error);
    if (!code) return false;
    recorder.RequestSky(code->setup.seed, code->setup.spawnPoint);
    config::GameData::Instance().currentGameMode = code->setup.mode;
  } else if (options.record) {
    session::FlightRecord record;
    if (!session::LoadRecord(*options.record, record, error)) {
      error = "the flight record " + error;
      return false;
    }
    recorder.RequestSky(record.setup.seed, record.setup.spawnPoint);
    config::GameData::Instance().currentGameMode = record.setup.mode;
  }
  return true;
}

bool SkyAsked(const Options& options) { return options.fly || options.record; }

int RunWindowGame(const Options& options) {
  // A player's every launch flies new skies, unless --seed names them.
  if (!options.seed)
    session::FlightRecorder::Get().SetSeedSource(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  engine::World world;
  if (std::string error = StartGame(world, options); !error.empty()) {
    std::cerr << "skydart: " << error << "\n";
    return 1;
  }
  if (std::string error; !AskForSky(options, error)) {
    std::cerr << "skydart: " << error << "\n";
    return 2;
  }
  engine::WindowOptions window;
  window.maxFrames = options.frames;
  std::filesystem::path placementFile = WindowPlacementFile();
  window.placement = LoadWindowPlacement(placementFile);
  window.onClose = [placementFile](const engine::WindowPlacement& p) { SaveWindowPlacement(placementFile, p); };
  window.atRest = [&world] { return AtRest(world); };
  window.pictureCache = engine::PictureCache::DefaultFolder(engine::AppIdentity::Get().dataFolder);
  StartupReport report(world);
  bool skyWaiting = SkyAsked(options);
  window.afterPresent = [&] {
    // The sky a code or a record names is flown as soon as Play would take a tap.
    if (skyWaiting && PlayTakesTap(world)) {
      skyWaiting = false;
      session::GamePlayManager::Instance()->OnPlayBtnClicked();
    }
    return options.startupReport ? report.AfterPresent() : true;
  };
  InstallSound();
  const int status = engine::RunWindow(world, window, [](bool quitting) {
    if (quitting) {
      engine::audio::Audio::Shutdown();
      engine::PrefStore::Get().Close();
    } else {
      engine::PrefStore::Get().SyncNow();
    }
  });
  return QuitStatus(status);
}

int QuitStatus(int status) {
  if (!engine::PrefStore::Get().ValuesLost()) return status;
  std::cerr << "skydart: some progress could not be saved and was lost (the log says what)\n";
  return status == 0 ? ProgressLostStatus : status;
}

}  // namespace app
