/*
 * Replays a recorded flight and checks its result against the one the record claims. RunVerify
 * works in this process: it starts a game on a temporary saves folder, applies the record's setup,
 * feeds the recorded frame times to the world and compares what the recorder then holds with the
 * record. VerifyInChild gets the same answer from a child process running this executable and
 * collects what it prints. The recorder, the game data and the preference store are shared by the
 * whole process, so the setup has to be in place before the flight starts.
 */
#include "app/Replay.h"

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "config/GameData.h"
#include "config/ModeRules.h"
#include "config/PlayerSettings.h"
#include "config/PrefsKey.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/prefs/PrefStore.h"
#include "session/FlightCode.h"
#include "session/FlightRecorder.h"
#include "session/GamePlayManager.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace app {
namespace {

// The hash is written as 16 hex digits, hence 17 characters with the terminator, because many JSON
// readers hold numbers as doubles and would lose digits of a 64-bit value. The time is rounded to
// microseconds, 12.3456789 becoming 12.345679; this touches only the printed line, as the match is
// decided on the unrounded results.
nlohmann::ordered_json ResultJson(const session::FlightResult& r) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(r.stateHash));
  return {{"score", r.score},         {"kills", r.kills}, {"coins", r.coins}, {"time", std::round(r.time * 1e6) / 1e6},
          {"ending", EndingName(r.ending)}, {"hash", hash}};
}

}  // namespace

std::string CodeOfCurrentFlight() {
  return session::EncodeFlightCode(session::FlightRecorder::Get().CurrentSetup());
}

int RunVerify(const std::string& file, bool dumpAtEnd, std::ostream& out, std::ostream& err) {
  session::FlightRecord record;
  std::string error;
  if (!session::LoadRecord(file, record, error)) {
    err << "skydart: the flight record " << error << "\n";
    return 1;
  }
  // Saves in a folder of its own, removed at the end.
  std::string pattern = (std::filesystem::temp_directory_path() / "skydart-verify-XXXXXX").string();
  // mkdtemp writes the real name over the X's, so it needs a writable buffer with its own
  // terminator.
  std::vector<char> folder(pattern.begin(), pattern.end());
  folder.push_back('\0');
  if (!mkdtemp(folder.data())) {
    err << "skydart: cannot make a folder to replay in\n";
    return 1;
  }
  const std::filesystem::path prefs(folder.data());
  engine::Log::SetEcho(false);
  // Stays 1 unless the replay matches, so a failed start reports failure too. The block below ends
  // the world's life before its saves folder is removed.
  int status = 1;
  {
    Options options;
    options.prefsDir = prefs.string();
    engine::World world;
    if (std::string startError = StartGame(world, options); !startError.empty()) {
      err << "skydart: " << startError << "\n";
    } else {
      // Runs frames until the game scene is active and at least two frames have been counted, but
      // gives up waiting after ten.
      for (int i = 0; i < 10 && !(world.ActiveScene() == config::GameData::Instance().GAME_SCENE_NAME &&
                                   world.time().frameCount >= 2);
           ++i)
        world.Frame(1.0f / 60.0f);
      const session::FlightSetup& sky = record.setup;
      const config::ModeRules& rules = config::RulesOf(sky.mode);
      config::PrefsKey::SetInt(sky.plane, config::PrefsKey::SELECTED_PLANE_KEY);
      // A mode without a goal or level key leaves that preference unwritten.
      if (rules.goalKey) config::PrefsKey::SetInt(sky.goal, rules.goalKey);
      if (rules.levelKey) config::PrefsKey::SetInt(sky.level, rules.levelKey);
      config::PlayerSettings::SetRate(config::PrefsKey::STEERING_SENSITIVITY_KEY, sky.steeringPercent);
      config::PlayerSettings::SetRate(config::PrefsKey::KEY_TURN_RATE_KEY, sky.keyTurnPercent);
      config::GameData::Instance().currentGameMode = sky.mode;
      session::FlightRecorder& recorder = session::FlightRecorder::Get();
      // Both requests go in before the play click, because the loop below stops at once if the
      // recorder is not recording. The recorder is given the address of record, which is declared
      // outside this block and so outlives the world.
      recorder.RequestSky(sky.seed, sky.spawnPoint);
      recorder.RequestReplay(&record);
      session::GamePlayManager::Instance()->OnPlayBtnClicked();
      std::size_t framesRun = 0;
      for (const session::FlightFrame& frame : record.frames) {
        // A flight that ends early leaves framesRun short: ending after 90 of 100 frames gives 90
        // against 100, and the replay does not match.
        if (!recorder.Recording()) break;
        world.Frame(frame.deltaTime);
        ++framesRun;
      }
      const session::FlightRecord* replayed = recorder.LastRecord();
      // Still recording after the last frame means the flight never reached its end. This flag
      // also guards the uses of replayed below, where the verified field becomes null.
      bool ended = replayed && !recorder.Recording();
      bool matches = ended && framesRun == record.frames.size() && replayed->result == record.result &&
                     replayed->setup == record.setup;
      if (dumpAtEnd) out << DumpState(world) << std::endl;
      nlohmann::ordered_json line = {{"file", file},
                                     {"seed", sky.seed},
                                     {"mode", config::GameConstants::ModeName(sky.mode)},
                                     {"level", sky.level},
                                     {"plane", sky.plane},
                                     {"spawnPoint", sky.spawnPoint},
                                     {"code", session::EncodeFlightCode(sky)},
                                     {"frames", record.frames.size()},
                                     {"claimed", ResultJson(record.result)},
                                     {"verified", ended ? ResultJson(replayed->result) : nlohmann::ordered_json(nullptr)},
                                     {"matches", matches}};
      out << line.dump() << std::endl;
      status = matches ? 0 : 1;
    }
    // The store is closed before its folder is deleted.
    engine::PrefStore::Get().Close();
  }
  // With an error code remove_all does not throw on a file system error, so a folder that cannot
  // be deleted leaves the verdict unchanged.
  std::error_code ec;
  std::filesystem::remove_all(prefs, ec);
  return status;
}

// Blocks until the child has finished. Only the child's standard output is captured; its error
// messages go wherever this process sends its own. When the child cannot be started, output holds
// a message instead and the status is 1.
int VerifyInChild(const std::string& file, bool dumpAtEnd, std::string& output) {
#ifdef __EMSCRIPTEN__
  // A page has no processes to start: the page verifies in a fresh page.
  (void)file;
  (void)dumpAtEnd;
  output = "replaying a record in a child process needs the desktop game\n";
  return 1;
#else
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    output = "cannot find the game's own executable";
    return 1;
  }
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    output = "cannot start the replay";
    return 1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child in the order they are added: the pipe's write end becomes its
  // standard output, then its copy of the read end is closed.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<std::string> words = {self, "--verify", file};
  if (dumpAtEnd) words.push_back("--dump-at-end");
  std::vector<char*> argv;
  // The pointers are taken only once words is complete, since another push_back could move the
  // strings.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must let go of its write end, or the read loop would never see the end of the pipe
  // and would wait for ever.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    output = "cannot start the replay";
    return 1;
  }
  output.clear();
  std::array<char, 4096> chunk;
  // A read of 0 is the end of the output. An interrupted read is tried again; another error ends
  // the loop with what has arrived so far.
  for (ssize_t n; (n = read(pipeEnds[0], chunk.data(), chunk.size())) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(chunk.data(), static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  int waitStatus = 0;
  while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit status and counts as 1.
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1;
#endif
}

}  // namespace app
