#pragma once
// The engine log: three levels and one on/off switch. Every line is kept in
// memory (so the headless driver can report what was written since the last
// look) and written to standard error unless that is turned off.

#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log final {
 public:
  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);
  static void Write(LogLevel level, const std::string& text);

  // The game's switch (`logEnabled`): when off, nothing is recorded at all.
  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  // Whether lines are echoed to standard error as well (the driver turns it off
  // so that its own output stays clean; tests turn it off to stay quiet).
  static void SetEcho(bool echo);

  // Lines written since the previous call, oldest first.
  static std::vector<LogLine> TakeLines();
  static const char* LevelName(LogLevel level);
};

}  // namespace engine
