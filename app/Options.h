#pragma once
// The command line of `skydart`.

#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  std::optional<std::string> script;  // headless: a script file; standard input when absent
  int fps = 60;
  std::optional<unsigned long long> seed;
  std::optional<std::string> prefsDir;
  bool help = false;
  bool version = false;
  int frames = 0;                     // window: stop after N frames (for smoke tests)
  bool startupReport = false;         // window: print start-up times and peak memory, then quit
  std::optional<std::string> verify;  // replay a flight record headless and check its result
  bool dumpAtEnd = false;             // --verify: print the replayed game's state line first
  std::optional<std::string> fly;     // a flight code: the first flight flies its sky
  std::optional<std::string> record;  // a flight record (skydart FILE): the first flight flies its sky
  std::optional<std::string> exportProgress;  // write the saved progress to a file, then quit
  std::optional<std::string> importProgress;  // replace the saved progress with a file's, then quit
};

// Parses argv. On a bad flag, fills `error` with a message for the user.
Options ParseOptions(int argc, char** argv, std::string& error);
std::string UsageText();

}  // namespace app
