#include "session/FlightRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "config/ModeRules.h"
#include "config/PlayerSettings.h"
#include "config/PrefsKey.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/prefs/PrefStore.h"
#include "engine/Random.h"
#include "engine/World.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/PageFiles.h"
#endif
#include "session/FlightCode.h"

namespace session {
namespace {

// Ten minutes at 60 fps before the list must grow.
constexpr std::size_t framesKept = 60 * 60 * 10;

// The kept flights are the player's alone, as the save folder they sit in
// is: their folder is made 0700 (and so is the save folder, when a flight is
// kept before anything else is saved), and one left 0755 by an earlier
// version is closed up too. A link in its place is left as it is.
void MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.parent_path().has_parent_path()) std::filesystem::create_directories(folder.parent_path().parent_path(), ec);
  ::mkdir(folder.parent_path().c_str(), 0700);
  if (::mkdir(folder.c_str(), 0700) == 0 || errno != EEXIST) return;
  struct stat st;
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) != 0700)
    ::chmod(folder.c_str(), 0700);
}

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void AddTransform(StateHasher& h, const engine::Transform& t) {
  glm::vec3 p = t.position();
  glm::quat q = t.rotation();
  h.Add(p.x);
  h.Add(p.y);
  h.Add(q.x);
  h.Add(q.y);
  h.Add(q.z);
  h.Add(q.w);
}

}  // namespace

FlightRecorder& FlightRecorder::Get() {
  static FlightRecorder recorder;
  return recorder;
}

FlightRecorder::FlightRecorder() : nextSeed(20261223) { current.frames.reserve(framesKept); }

void FlightRecorder::SetSeedSource(std::uint64_t seed) {
  nextSeed = seed & seedMask;
  firstSeed = true;
}

int FlightRecorder::Begin(engine::World& world, int spawnPoint) {
  const config::GameData& data = config::GameData::Instance();
  const config::ModeRules& rules = config::RulesOf(data.currentGameMode);
  FlightSetup setup;
  setup.spawnPoint = spawnPoint;
  keepAs.clear();
  if (requestedSeed) {
    setup.seed = *requestedSeed;
    setup.spawnPoint = requestedSpawnPoint;
    keepAs = std::move(requestedKeep);
    requestedKeep.clear();
    requestedSeed.reset();
  } else {
    if (!firstSeed) nextSeed = Mix(nextSeed) & seedMask;
    firstSeed = false;
    setup.seed = nextSeed;
  }
  setup.mode = rules.mode;
  setup.level = rules.levelKey ? std::max(1, config::PrefsKey::GetInt(rules.levelKey)) : 1;
  setup.goal = rules.goalKey ? std::max(0, config::PrefsKey::GetInt(rules.goalKey)) : 0;
  setup.plane = config::PrefsKey::GetInt(config::PrefsKey::SELECTED_PLANE_KEY);
  setup.steeringPercent = config::PlayerSettings::SteeringSensitivityPercent();
  setup.keyTurnPercent = config::PlayerSettings::KeyTurnRatePercent();

  // A replay's fixed steps fall where the flight's fell.
  if (replaySource) world.SetFixedStepPhase(replaySource->setup.fixedPhase);
  setup.fixedPhase = world.FixedStepPhase();
  engine::Random::Seed(setup.seed);
  current.simulationVersion = SimulationVersion;
  current.setup = setup;
  current.frames.clear();
  current.result = {};
  gameOverHash = 0;
  replaying = replaySource;
  replaySource = nullptr;
  replayAt = 0;
  replayOverrun = false;
  assisted = false;
  active = true;
  world.SetInputTap([this, &world](engine::Input&) { OnInput(world); });
  return setup.spawnPoint;
}

void FlightRecorder::OnInput(engine::World& world) {
  if (!active) return;
  const engine::Time& time = world.time();
  // A paused frame moves nothing and is not part of the flight.
  if (time.timeScale <= 0.0f || time.deltaTime <= 0.0f) return;
  engine::Input& input = world.input();
  if (replaying) {
    if (replayAt < replaying->frames.size())
      input.Apply(replaying->frames[replayAt++].input);
    else
      replayOverrun = true;
  }
  current.frames.push_back({time.deltaTime, input.Sample()});
}

void FlightRecorder::NoteGameOver(engine::World& world, const engine::Transform& plane) {
  if (!active) return;
  StateHasher h;
  AddTransform(h, plane);
  using Tags = config::GameObjTags;
  for (std::string_view tag :
       {Tags::ROCKET_ENEMY, Tags::RED_ROCKET_ENEMY, Tags::RED_ENEMY, Tags::BIG_ENEMY, Tags::COIN_TAG}) {
    world.FindGameObjectsWithTag(tag, found);
    // A fixed width, so a 32-bit build (the browser's) hashes the same bytes.
    h.Add(static_cast<std::uint64_t>(found.size()));
    for (engine::GameObject* object : found) AddTransform(h, object->transform());
  }
  gameOverHash = h.value();
}

void FlightRecorder::End(engine::World& world, const FlightResult& result) {
  if (!active) return;
  const config::GameData& data = config::GameData::Instance();
  active = false;
  world.SetInputTap(nullptr);
  current.result = result;
  double flown = 0.0;
  for (const FlightFrame& f : current.frames) flown += f.deltaTime;
  current.result.time = flown;
  StateHasher h;
  h.Add(gameOverHash);
  h.Add(result.score);
  h.Add(result.kills);
  h.Add(result.coins);
  h.Add(flown);
  h.Add(static_cast<std::uint8_t>(result.ending));
  current.result.stateHash = h.value();
  const bool replayed = replaying != nullptr;
  replaying = nullptr;
  last = current;
  hasLast = true;
  // Only a flight the player flew alone is kept as a best: not one the
  // autopilot steered, nor one flown at a gentler speed.
  if (data.isAssisted) assisted = true;
  if (!replayed && !assisted && result.ending != FlightEnding::Left) KeepIfBest();
}

bool FlightRecorder::RequestDailySky(const std::string& date) {
  const auto seed = DailySeed(date);
  if (!seed) return false;
  RequestSky(*seed, 0, "daily-" + date);
  return true;
}

std::filesystem::path FlightRecorder::KeptRecordFile() const {
  std::filesystem::path dir = engine::PrefStore::Get().Directory();
  if (dir.empty()) dir = engine::PrefStore::DefaultDirectory();
  std::string name = keepAs.empty()
                         ? std::string("best-") + config::GameConstants::ModeName(current.setup.mode)
                         : keepAs;
  return dir / "flights" / (name + ".skyflight");
}

void FlightRecorder::KeepIfBest() {
  // A copy of the game that found the save folder taken writes nothing into
  // it: the copy that owns the folder keeps its own best flights there.
  if (engine::PrefStore::Get().Status().guest) {
    engine::Log::Info("the best flight is not kept: another copy of the game is using this save");
    return;
  }
  const std::filesystem::path file = KeptRecordFile();
  MakePrivateFolder(file.parent_path());
  FlightRecord kept;
  std::string error;
  std::error_code ec;
  // A kept record that cannot be read (damaged, or from an older version)
  // is beaten by any flight; it is set aside rather than lost.
  if (std::filesystem::exists(file, ec)) {
    if (LoadRecord(file, kept, error)) {
      if (kept.result.score >= last.result.score) return;
    } else {
      auto aside = file;
      aside += ".old";
      std::filesystem::rename(file, aside, ec);
      engine::Log::Warning("the kept flight ", error, "; it is kept as ", aside.string());
    }
  }
  if (!SaveRecord(file, last, error)) engine::Log::Warning("cannot keep the best flight: ", error);
#ifdef __EMSCRIPTEN__
  // A page keeps its files only once it has copied them into the browser's
  // storage.
  engine::PageFilesWritten();
#endif
}

}  // namespace session
