/*
 * Keeps a hand-made text field and turns its content into a flight. OnShown asks for text input,
 * OnFrame applies erasures and typing to `entry`, and the fly button decodes it, leaves the sky
 * and mode for the session and starts play. Kept flights and records from outside both go through
 * PlayRecord, which hides the panel and passes the record to the WatchController. ShowWith brings
 * the panel back with `entry` and `message` already filled, using keepOnShow to stop OnShown from
 * clearing them.
 */
#include "menus/FlightsManager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "config/GameData.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/prefs/PrefStore.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"
#include "menus/WatchController.h"
#include "session/ChallengeGoals.h"
#include "session/FlightCode.h"
#include "session/FlightRecorder.h"

namespace menus {
namespace {

using Mode = config::GameConstants::GameMode;

const char* KeptName(Mode mode) { return mode == Mode::None ? "FREE PLAY" : session::ChallengeName(mode); }

constexpr const char* placeholder = "type or paste a code";

}  // namespace

// The mode's name is part of the file name, so each mode has one file, and the rows, the watch
// buttons and attract mode look in the same place. This only builds the path; the file need not
// exist.
std::filesystem::path KeptFlightFile(Mode mode) {
  std::filesystem::path dir = engine::PrefStore::Get().Directory();
  if (dir.empty()) dir = engine::PrefStore::DefaultDirectory();
  return dir / "flights" / (std::string("best-") + config::GameConstants::ModeName(mode) + ".skyflight");
}

void FlightsManager::OnShown() {
  world().input().WantText(true);
  if (!keepOnShow) {
    entry.clear();
    message = "A code names a sky: the same rockets for whoever flies it";
  }
  // The flag serves one opening, so the next plain opening starts with a clear field again.
  keepOnShow = false;
  ShowEntry();
  Say(message);
  FillKept();
}

void FlightsManager::OnHidden() { world().input().WantText(false); }

void FlightsManager::OnFrame() {
  engine::Input& input = world().input();
  bool changed = false;
  // Erasures go before typed text: with "1G0" in the field, one erasure and an "a" in the same
  // frame give "1GA". Erasures beyond the start are dropped.
  for (int i = 0; i < input.Erased() && !entry.empty(); ++i, changed = true) entry.pop_back();
  if (!input.TypedText().empty()) {
    Type(input.TypedText());
    changed = true;
  }
  if (changed) ShowEntry();
  // Enter flies the code typed, whatever button the keys' focus is on.
  if (input.Pressed(engine::Action::Confirm) && !entry.empty()) {
    input.Consume(engine::Action::Confirm);
    OnFlyCodeBtnClicked();
  }
}

// Only what a code can hold goes in: its letters and digits (O, I and L
// read as 0, 1 and 1 later), dashes and blanks. Anything else a paste
// brings (a share's words around the code, a line break) is left out.
void FlightsManager::Type(const std::string& text) {
  // The unsigned type matters, since isalnum is undefined for negative values. A dash or blank is
  // kept only after a letter or digit, so "1g0 - a" becomes "1G0 A". The length limit counts the
  // characters kept, not those offered.
  for (unsigned char c : text) {
    if (entry.size() >= longestEntry) break;
    if (std::isalnum(c) && c < 0x80)
      entry.push_back(static_cast<char>(std::toupper(c)));
    else if ((c == '-' || c == ' ') && !entry.empty() && entry.back() != ' ' && entry.back() != '-')
      entry.push_back(static_cast<char>(c));
  }
}

void FlightsManager::ShowEntry() {
  // The trailing underscore is a cursor for display and never enters `entry`, so it cannot reach
  // the decoder.
  if (auto* text = codeText.get()) text->text = entry.empty() ? std::string(placeholder) : entry + "_";
}

void FlightsManager::Say(const std::string& words) {
  message = words;
  if (auto* text = messageText.get()) text->text = words;
}

// Loads each existing record in full to get its score, so every opening of the panel reads up to
// five files. Records made with an older version are told apart by the words "older version" in
// the loader's error; OnWatchKept tests the same words, so a change of that wording must reach
// both.
void FlightsManager::FillKept() {
  for (std::size_t i = 0; i < keptCount; ++i) {
    engine::Text* text = keptTexts[i].get();
    if (!text) continue;
    const std::filesystem::path file = KeptFlightFile(keptModes[i]);
    std::error_code ec;
    std::string line = KeptName(keptModes[i]);
    if (!std::filesystem::exists(file, ec)) {
      line += "  \xC2\xB7  no flight yet";
    } else {
      session::FlightRecord record;
      std::string error;
      if (session::LoadRecord(file, record, error))
        line += "  \xC2\xB7  " + std::to_string(record.result.score) + "  \xC2\xB7  WATCH";
      else if (error.find("older version") != std::string::npos)
        line += "  \xC2\xB7  made with an older version";
      else
        line += "  \xC2\xB7  cannot be read";
    }
    text->text = line;
  }
}

void FlightsManager::OnFlyCodeBtnClicked() {
  if (entry.empty()) {
    Say("Type a flight code first, such as 1G000-00000-01A2");
    return;
  }
  std::string error;
  auto code = session::DecodeFlightCode(entry, error);
  if (!code) {
    Say("That code does not work: " + error);
    return;
  }
  engine::Log::Info("Flying the sky of the code ", entry);
  // The requested sky and the mode must both be in place before OnPlayBtnClicked starts the
  // session.
  session::FlightRecorder::Get().RequestSky(code->setup.seed, code->setup.spawnPoint);
  config::GameData::Instance().currentGameMode = code->setup.mode;
  gameObject().SetActive(false);
  SessionZone().mainMenuManager->NoteSessionStarting();
  Session().OnPlayBtnClicked();
}

void FlightsManager::OnPasteCodeBtnClicked() {
  const std::string pasted = engine::Device::Get().ClipboardText();
  if (pasted.empty()) {
    Say("Nothing to paste: copy a flight code first");
    return;
  }
  // A shared line holds words around its code ("Sky Dart: 12 ... 1G000-
  // 00000-01A2"): the first word that reads as a code is the one taken.
  entry.clear();
  std::size_t at = 0;
  while (entry.empty() && at < pasted.size()) {
    // After the last blank the search returns npos, which min turns into the text's length. For
    // "Sky 1G000-00000-01A2" the words end at 3 and 20; the next start, 21, ends the loop. Two
    // blanks in a row give an empty word, which is skipped.
    const std::size_t end = std::min(pasted.find_first_of(" \t\r\n", at), pasted.size());
    std::string error;
    const std::string word = pasted.substr(at, end - at);
    if (!word.empty() && session::DecodeFlightCode(word, error)) Type(word);
    at = end + 1;
  }
  // No single word read as a code, so the whole text is filtered into the field. This keeps a code
  // whose groups are separated by blanks.
  if (entry.empty()) Type(pasted);
  ShowEntry();
  Say(entry.empty() ? "What was copied holds no flight code" : "Pasted: FLY takes you there");
}

void FlightsManager::OnClearCodeBtnClicked() {
  entry.clear();
  ShowEntry();
}

void FlightsManager::OnWatchKept(std::size_t index) {
  if (index >= keptCount) return;
  const Mode mode = keptModes[index];
  const std::filesystem::path file = KeptFlightFile(mode);
  std::error_code ec;
  // The file is looked up again, since the row's text dates from when the panel was filled.
  if (!std::filesystem::exists(file, ec)) {
    Say(std::string("No ") + (mode == Mode::None ? "free-play" : session::ChallengeName(mode)) +
        " flight is kept yet: fly one and your best is kept here");
    return;
  }
  session::FlightRecord record;
  std::string error;
  if (!session::LoadRecord(file, record, error)) {
    // The other message drops the error's first word: "x.skyflight is damaged" gives "it is
    // damaged". Without a blank, npos + 1 wraps to 0 and the whole error is kept.
    Say(error.find("older version") != std::string::npos
            ? "That flight was made with an older version of the game, whose flights fly differently, so it "
              "cannot be played"
            : "That kept flight cannot be played: it " + error.substr(error.find(' ') + 1));
    return;
  }
  PlayRecord(record, false);
}

void FlightsManager::PlayRecordFile(const std::filesystem::path& file, const std::string& called) {
  session::FlightRecord record;
  std::string error;
  if (!session::LoadRecord(file, record, error)) {
    engine::Log::Warning("the flight record ", error);
    // The reason without the full path the loader puts first.
    const std::string why = error.rfind(file.string(), 0) == 0 ? error.substr(file.string().size() + 1) : error;
    ShowWith(called.empty() ? "That flight cannot be played: " + file.filename().string() + " " + why
                            : called + " cannot be played: it " + why);
    return;
  }
  PlayRecord(record, true);
}

void FlightsManager::PlayRecord(const session::FlightRecord& record, bool offerSky) {
  auto* watch = world().FindComponent<WatchController>();
  if (!watch || record.frames.empty()) return;
  // An attract show is ended first; if a replay is still being watched after that, the request is
  // dropped and the panel stays as it is.
  watch->StopAttract();
  if (watch->Watching()) return;
  std::function<void()> then;
  if (offerSky) {
    const std::string code = session::EncodeFlightCode(record.setup);
    // The callback runs later, so it holds a Ref it can test for null instead of `this`, and its
    // own copy of the code instead of the caller's record.
    then = [ref = engine::Ref<FlightsManager>(this), code] {
      if (FlightsManager* panel = ref.get())
        panel->ShowWith(code.empty() ? "That flight's sky has no code to fly it by"
                                     : "Fly the same sky: FLY takes you there",
                        code);
    };
  }
  gameObject().SetActive(false);
  watch->Watch(record, WatchController::From::Menu, std::move(then));
}

void FlightsManager::ShowWith(const std::string& words, const std::string& code) {
  entry.clear();
  Type(code);
  message = words;
  keepOnShow = true;
  // A panel that is already up gets no new OnShown, so it is redrawn here and the flag is cleared,
  // or it would carry over to a later opening. Otherwise the fields must be set before SetActive,
  // because OnShown reads them.
  if (gameObject().activeSelf()) {
    keepOnShow = false;
    ShowEntry();
    Say(message);
  } else {
    gameObject().SetActive(true);
  }
}

void FlightsManager::OnBackBtnClicked() { gameObject().SetActive(false); }

}  // namespace menus
