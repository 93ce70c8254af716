#pragma once
// The real skydart program run as a player or a script runs it, for tests
// that need a process of its own: its exit status, what it printed, and the
// state line of a headless run.
//
// popen goes through the shell, so the arguments are always fixed strings of
// the test's own (temporary paths, flags), never anything read from outside.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

struct ProgramRun {
  int status;       // the exit status, or -1 when it did not exit normally
  std::string out;  // what it printed
};

// Runs a shell command line and gathers what it prints.
inline ProgramRun RunCommand(const std::string& command) {
  ProgramRun result{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Runs `env skydart args` with standard error in the output (an `env` of
// VAR=value words, or nothing).
inline ProgramRun RunSkydart(const std::string& args, const std::string& env = "") {
  return RunCommand(env + " " + SKYDART_BINARY + " " + args + " 2>&1");
}

// A headless run over the save folder `prefs` reading `lines` as its script
// (written beside the folder, so the folder holds only what the game wrote).
inline ProgramRun RunScript(const std::filesystem::path& prefs, const std::string& lines,
                            const std::string& flags = "") {
  const std::string script = prefs.string() + ".script";
  std::ofstream(script) << lines;
  ProgramRun run = RunSkydart("--headless " + flags + (flags.empty() ? "" : " ") + "--prefs-dir " + prefs.string() +
                              " --script " + script);
  std::filesystem::remove(script);
  return run;
}

// The last JSON line of a run's output (a dump), or null when there is none.
inline nlohmann::json LastJsonLine(const std::string& out) {
  std::string last;
  for (std::size_t start = 0, end; start < out.size(); start = end + 1) {
    end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    if (end > start && out[start] == '{') last = out.substr(start, end - start);
  }
  return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
}

// A headless run over the save folder `prefs`: the last dump it prints.
// Standard error is left out, so a warning cannot land inside a long line.
inline nlohmann::json LastDump(const std::filesystem::path& prefs, const std::string& lines) {
  const std::string script = prefs.string() + ".script";
  std::ofstream(script) << lines;
  const ProgramRun run = RunCommand(std::string(SKYDART_BINARY) + " --headless --prefs-dir " + prefs.string() +
                                    " --script " + script + " 2>/dev/null");
  std::filesystem::remove(script);
  return LastJsonLine(run.out);
}
