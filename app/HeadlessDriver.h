#pragma once
// The headless driver: runs the real game scene without a window at a fixed
// frame time, reading one command per line (see the README for the
// language). Output is flushed after every command, so another program can
// drive the game interactively.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/ThreatLedger.h"

namespace engine {
class World;
class Headless;
}  // namespace engine

namespace app {

class Autopilot;

class HeadlessDriver final {
 public:
  HeadlessDriver(engine::World& world, const Options& options, std::ostream& out, std::ostream& err);
  ~HeadlessDriver();

  // Runs a whole script. Returns the exit status: 0, or 2 for a malformed line.
  int Run(std::istream& script);
  // Runs one line; returns false when the script must stop (quit or error).
  bool Execute(const std::string& line, int lineNumber);
  int exitStatus() const { return status; }

  // One JSON object describing the game now (the `dump` command).
  std::string DumpJson();

  // Steering by the autopilot, when it is switched on, runs before every frame.
  void SetBeforeFrame(std::function<void()> hook) { beforeFrame = std::move(hook); }
  // What is on the field, brought up to date after every frame.
  const ThreatLedger& threatLedger() const { return ledger; }

 private:
  bool Fail(int lineNumber, const std::string& message);
  bool Press(const std::string& handler, std::size_t index, std::string& error);
  void RunFrames(int count);
  bool GameSceneStarted() const;

  engine::World& world;
  std::ostream& out;
  std::ostream& err;
  std::unique_ptr<engine::Headless> backend;
  std::function<void()> beforeFrame;
  std::unique_ptr<Autopilot> autopilot;
  ThreatLedger ledger;
  int status = 0;
};

// The `dump` line for any running game (the browser's page reads it too).
// Without a ledger kept across frames, every threat's age reads 0.
std::string DumpState(engine::World& world, const ThreatLedger* ledger = nullptr);

// `skydart --headless`: returns the exit status.
int RunHeadless(const Options& options);

}  // namespace app
