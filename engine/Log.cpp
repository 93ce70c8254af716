#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// The log is written from the main thread in play, but the preference store's
// worker may report a failed checkpoint, so the buffer is guarded.
std::mutex logMutex;
std::vector<LogLine> pending;
bool enabled = true;
bool echo = true;
constexpr std::size_t maxPending = 10000;

}  // namespace

void Log::Write(LogLevel level, const std::string& text) {
  std::lock_guard lock(logMutex);
  if (!enabled) return;
  if (echo) std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
  // Nobody may be reading (the window game never asks), so the buffer keeps
  // only the most recent lines.
  if (pending.size() >= maxPending) pending.erase(pending.begin(), pending.begin() + maxPending / 2);
  pending.push_back({level, text});
}

void Log::SetEnabled(bool on) {
  std::lock_guard lock(logMutex);
  enabled = on;
}

bool Log::IsEnabled() {
  std::lock_guard lock(logMutex);
  return enabled;
}

void Log::SetEcho(bool on) {
  std::lock_guard lock(logMutex);
  echo = on;
}

std::vector<LogLine> Log::TakeLines() {
  std::lock_guard lock(logMutex);
  std::vector<LogLine> out;
  out.swap(pending);
  return out;
}

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace engine
