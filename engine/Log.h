#pragma once
// The engine log: three levels and one on/off switch. Every line is kept in
// memory (so the headless driver can report what was written since the last
// look) and written to standard error unless that is turned off.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log final {
 public:
  // Each takes the pieces of its line (texts, characters and numbers) and
  // joins them only when the log is on, so a line the game would not keep
  // costs nothing to leave out: Log::Info(name, ":Collide Coin:", other.name).
  template <class... Pieces>
  static void Info(const Pieces&... pieces) {
    Emit(LogLevel::Info, pieces...);
  }
  template <class... Pieces>
  static void Warning(const Pieces&... pieces) {
    Emit(LogLevel::Warning, pieces...);
  }
  template <class... Pieces>
  static void Error(const Pieces&... pieces) {
    Emit(LogLevel::Error, pieces...);
  }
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

 private:
  template <class... Pieces>
  static void Emit(LogLevel level, const Pieces&... pieces) {
    if (!IsEnabled()) return;
    std::string text;
    (Append(text, pieces), ...);
    Write(level, text);
  }
  static void Append(std::string& text, std::string_view piece) { text += piece; }
  static void Append(std::string& text, char piece) { text += piece; }
  template <class Number>
    requires(std::is_arithmetic_v<Number> && !std::is_same_v<Number, char> && !std::is_same_v<Number, bool>)
  static void Append(std::string& text, Number piece) {
    text += std::to_string(piece);
  }
};

}  // namespace engine
