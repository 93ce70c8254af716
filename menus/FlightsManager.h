#pragma once
// The flights panel, opened from the main menu: a field to type or paste a
// flight code and fly its sky, and the best flight kept for free play and
// each challenge, each to be watched again. A kept flight made with an
// older version of the game is listed as such and refused when chosen, with
// the reason; so is a code that does not read. It also plays flights that
// come from outside (a file dropped on the window, a link in the browser)
// and, after one, offers its sky in the field.

#include <array>
#include <filesystem>
#include <string>

#include "config/GameConstants.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "session/FlightRecord.h"

namespace menus {

class FlightsManager final : public engine::Component {
 public:
  static constexpr std::size_t keptCount = 5;  // free play and the four challenges
  // The modes in the order the rows list them.
  static constexpr std::array<config::GameConstants::GameMode, keptCount> keptModes{
      config::GameConstants::GameMode::None, config::GameConstants::GameMode::Trail,
      config::GameConstants::GameMode::Counter, config::GameConstants::GameMode::Waves,
      config::GameConstants::GameMode::Enemies};
  // The most characters the field holds: a code with its dashes and a few
  // blanks to spare.
  static constexpr std::size_t longestEntry = 24;

  engine::Ref<engine::Text> codeText;
  engine::Ref<engine::Text> messageText;
  std::array<engine::Ref<engine::Text>, keptCount> keptTexts;

  void OnShown() override;
  void OnHidden() override;
  void OnFrame() override;

  // Flies the sky the field's code names, or says why it cannot.
  void OnFlyCodeBtnClicked();
  void OnPasteCodeBtnClicked();
  void OnClearCodeBtnClicked();
  // Watches the kept best flight of `keptModes[index]`.
  void OnWatchKept(std::size_t index);
  void OnBackBtnClicked();

  // A flight record from outside: read with the same checks as a file
  // named on the command line, then watched from the main menu; this panel
  // then offers its sky. A record that cannot be read opens the panel with
  // the reason.
  // `called` names it in a message (the file's name when empty).
  void PlayRecordFile(const std::filesystem::path& file, const std::string& called = {});
  void PlayRecord(const session::FlightRecord& record, bool offerSky);
  // Opens the panel with a message (and the field holding `code`).
  void ShowWith(const std::string& message, const std::string& code = {});

  const std::string& Entry() const { return entry; }
  const std::string& Message() const { return message; }

 private:
  void ShowEntry();
  void Say(const std::string& words);
  void FillKept();
  void Type(const std::string& text);

  std::string entry;
  std::string message;
  // Set by ShowWith for the next OnShown (which otherwise starts afresh).
  bool keepOnShow = false;
};

// Where the kept best flight of a mode lives, beside the saves.
std::filesystem::path KeptFlightFile(config::GameConstants::GameMode mode);

}  // namespace menus
