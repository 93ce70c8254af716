#include "app/HeadlessDriver.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "app/Autopilot.h"
#include "app/Game.h"
#include "app/Replay.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "config/ProgressFile.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/prefs/PrefStore.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerAudio.h"
#include "engine/headless/Headless.h"
#include "framework/BZone.h"
#include "menus/ChallangeManager.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/MainMenuManager.h"
#include "menus/FlightsManager.h"
#include "menus/MenuKeys.h"
#include "menus/PauseManager.h"
#include "menus/PlaneManager.h"
#include "menus/SettingsManager.h"
#include "session/Celebration.h"
#include "session/FeedbackEffects.h"
#include "session/FlightCode.h"
#include "menus/WatchController.h"
#include "session/FlightRecorder.h"
#include "session/GamePlayManager.h"
#include "session/ImpactShake.h"
#include "session/PlayerController.h"
#include "session/ThreatMarkers.h"

namespace app {
namespace {

using nlohmann::json;

// The most frames one script line may run (about 10 hours at 60 fps): a
// count beyond it is a mistake in the script, not a long wait.
constexpr long long maxFramesPerLine = 2'000'000'000;

// Floats as the game holds them, without the noise of widening to double.
double Tidy(float value) { return std::round(static_cast<double>(value) * 1e6) / 1e6; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
      word += c;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// A script's numbers read the same on every machine: plain decimals with a
// '.' whatever the locale, an optional sign and exponent, and nothing after
// them. Words such as "inf", "nan" or "0x10", and numbers too big to hold,
// are malformed. Floating-point from_chars is missing from the web build's
// library, so decimals go through a stream fixed to the classic locale.
bool ToDouble(const std::string& text, double& out) {
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value) || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool ToInt(const std::string& text, long long& out) {
  std::string_view digits(text);
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return false;
  out = value;
  return true;
}

// A name in double quotes may hold blanks; the quotes are not part of it.
std::string Unquoted(const std::string& word) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
  return word;
}

// Every object in layout order: roots in creation order, each followed by
// its children in sibling order.
void LayoutOrder(engine::GameObject& object, std::vector<engine::GameObject*>& out) {
  out.push_back(&object);
  for (engine::Transform* child : object.transform().Children()) LayoutOrder(child->gameObject(), out);
}

class FieldCollector final : public framework::ZoneFieldVisitor {
 public:
  FieldCollector(const std::string& zoneName, json& textsOut, json& objectsOut)
      : zone(zoneName), texts(textsOut), objects(objectsOut) {}
  void Text(const char* field, engine::Text* text) override {
    texts[zone + "." + field] = text ? json(text->text) : json(nullptr);
  }
  void Object(const char* field, engine::GameObject* object) override {
    objects[zone + "." + field] = object ? json(object->activeInHierarchy()) : json(nullptr);
  }

 private:
  std::string zone;
  json& texts;
  json& objects;
};

}  // namespace

HeadlessDriver::HeadlessDriver(engine::World& w, const Options& options, std::ostream& o, std::ostream& e)
    : world(w),
      out(o),
      err(e),
      backend(std::make_unique<engine::Headless>(w, 1.0f / static_cast<float>(options.fps))),
      autopilot(std::make_unique<Autopilot>(w, *backend)) {
  // The dump reports the effects started since the one before; only the
  // driver reads them, so only while it runs are they kept.
  engine::audio::Audio::Get().KeepPlayed(true);
  // The loader scene starts the game scene in its first frame, and the game
  // scene starts in the next: a script begins with the main menu up.
  for (int i = 0; i < 10 && !GameSceneStarted(); ++i) backend->Frames(1);
}

bool HeadlessDriver::GameSceneStarted() const {
  return world.ActiveScene() == config::GameData::Instance().GAME_SCENE_NAME && world.time().frameCount >= 2;
}

HeadlessDriver::~HeadlessDriver() { engine::audio::Audio::Get().KeepPlayed(false); }

int HeadlessDriver::Run(std::istream& script) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    if (!Execute(line, number)) break;
  }
  return status;
}

bool HeadlessDriver::Fail(int lineNumber, const std::string& message) {
  err << "skydart: script line " << lineNumber << ": " << message << std::endl;
  status = 2;
  return false;
}

void HeadlessDriver::RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    if (beforeFrame) beforeFrame();
    autopilot->Steer();
    backend->Frames(1);
    ledger.Update(world);
  }
}

bool HeadlessDriver::Press(const std::string& handler, std::size_t index, std::string& error) {
  std::vector<engine::GameObject*> order;
  for (const auto& object : world.Objects())
    if (!object->transform().parent()) LayoutOrder(*object, order);
  std::vector<engine::Button*> matches;
  auto leaving = [](const engine::GameObject& object) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
      if (t->gameObject().IsRemoving()) return true;
    return false;
  };
  for (engine::GameObject* object : order) {
    // Entries a rebuild is removing still exist until the frame ends; a
    // player cannot tap them, so neither can the script.
    if (!object->activeInHierarchy() || leaving(*object)) continue;
    for (engine::Button* button : object->GetComponents<engine::Button>())
      if (button->enabled() && button->interactable && button->IsBoundTo(handler)) matches.push_back(button);
  }
  if (index < matches.size()) {
    matches[index]->Tap();
    return true;
  }
  if (matches.empty())
    error = "no active button is bound to " + handler;
  else
    error = "there are only " + std::to_string(matches.size()) + " active buttons bound to " + handler;
  return false;
}

bool HeadlessDriver::Execute(const std::string& rawLine, int lineNumber) {
  std::string line = rawLine.substr(0, rawLine.find('#'));
  std::vector<std::string> words = Words(line);
  if (words.empty()) return true;
  const std::string& command = words[0];
  auto argc = words.size() - 1;

  if (command == "advance") {
    // A time that is not a finite number, or one longer than the most
    // frames a line may run, is a malformed line rather than no time at all.
    double seconds = 0;
    const double frames = argc == 1 && ToDouble(words[1], seconds) ? std::ceil(seconds / backend->frameTime() - 1e-6) : -1;
    if (!std::isfinite(seconds) || seconds < 0 || !(frames >= 0 && frames <= maxFramesPerLine))
      return Fail(lineNumber, "advance takes a number of seconds, at most " + std::to_string(maxFramesPerLine) +
                                  " frames' worth, e.g. advance 1.5");
    RunFrames(static_cast<int>(frames));
  } else if (command == "frames") {
    long long n = 0;
    if (argc != 1 || !ToInt(words[1], n) || n < 0 || n > maxFramesPerLine)
      return Fail(lineNumber, "frames takes a whole number up to " + std::to_string(maxFramesPerLine) +
                                  ", e.g. frames 10");
    RunFrames(static_cast<int>(n));
  } else if (command == "press") {
    long long index = 0;
    if (argc < 1 || argc > 2 || (argc == 2 && (!ToInt(words[2], index) || index < 0)))
      return Fail(lineNumber, "press takes a handler name and an optional index, e.g. press OnPlayBtnClicked");
    std::string error;
    if (!Press(words[1], static_cast<std::size_t>(index), error)) return Fail(lineNumber, error);
  } else if (command == "pointer") {
    double x = 0;
    double y = 0;
    if (argc == 3 && (words[1] == "down" || words[1] == "move") && ToDouble(words[2], x) && ToDouble(words[3], y)) {
      glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
      if (words[1] == "down")
        backend->PointerDown(p);
      else
        backend->PointerMove(p);
    } else if (argc == 1 && words[1] == "up") {
      backend->PointerUp();
    } else {
      return Fail(lineNumber, "pointer takes 'down X Y', 'move X Y' or 'up'");
    }
  } else if (command == "key") {
    // Keys as the window reports them; the game sees a press in the next
    // frame. A key without down or up is pressed and let go at once.
    auto key = argc >= 1 ? engine::KeyFromName(words[1]) : std::nullopt;
    bool shift = argc == 2 && words[2] == "shift";
    bool valid = key && (argc == 1 || (argc == 2 && (words[2] == "down" || words[2] == "up" || shift)));
    if (!valid)
      return Fail(lineNumber, "key takes a key (left right up down tab enter space escape, a letter a-z or a digit "
                              "0-9) and down, up, shift (pressed with Shift) or nothing, e.g. key left down");
    if (argc == 2 && !shift) {
      world.input().SetKey(*key, words[2] == "down");
    } else {
      world.input().SetKey(*key, true, shift);
      world.input().SetKey(*key, false);
    }
  } else if (command == "pad") {
    // The game pad: buttons like keys, and the left stick by its axes.
    double x = 0;
    double y = 0;
    auto button = argc >= 1 ? engine::PadButtonFromName(words[1]) : std::nullopt;
    if (argc == 3 && words[1] == "stick" && ToDouble(words[2], x) && ToDouble(words[3], y)) {
      world.input().SetPadStick({static_cast<float>(x), static_cast<float>(y)});
    } else if (button && (argc == 1 || (argc == 2 && (words[2] == "down" || words[2] == "up")))) {
      if (argc == 2) {
        world.input().SetPadButton(*button, words[2] == "down");
      } else {
        world.input().SetPadButton(*button, true);
        world.input().SetPadButton(*button, false);
      }
    } else {
      return Fail(lineNumber, "pad takes a button (a b x y start back lb rb left right up down) and down, up or nothing, "
                              "or 'stick X Y' with each axis from -1 to 1 and y up");
    }
  } else if (command == "focus") {
    // The window losing focus (or being minimised), as a desktop reports it.
    if (argc != 1 || words[1] != "lost") return Fail(lineNumber, "focus takes lost");
    world.input().ReportFocusLost();
  } else if (command == "autopilot") {
    if (argc != 1 || (words[1] != "on" && words[1] != "off")) return Fail(lineNumber, "autopilot takes on or off");
    autopilot->SetEnabled(words[1] == "on");
  } else if (command == "mode") {
    auto mode = argc == 1 ? config::GameConstants::ModeFromName(words[1]) : std::nullopt;
    if (!mode) return Fail(lineNumber, "mode takes one of Trail, Counter, Waves, Enemies, None");
    config::GameData::Instance().currentGameMode = *mode;
  } else if (command == "pref-set") {
    if (argc != 2) return Fail(lineNumber, "pref-set takes a key and an integer or a \"string\"");
    const std::string& value = words[2];
    long long number = 0;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      engine::PrefStore::Get().SetString(words[1], value.substr(1, value.size() - 2));
    } else if (ToInt(value, number) && number >= INT32_MIN && number <= INT32_MAX) {
      engine::PrefStore::Get().SetInt(words[1], static_cast<std::int32_t>(number));
    } else {
      return Fail(lineNumber, "pref-set value must be a 32-bit integer or a \"string\", not " + value);
    }
    engine::PrefStore::Get().Flush();
  } else if (command == "pref-get") {
    if (argc != 1) return Fail(lineNumber, "pref-get takes a key");
    json answer = json::object();
    answer[words[1]] = nullptr;
    for (const auto& entry : engine::PrefStore::Get().All())
      if (entry.key == words[1]) std::visit([&](const auto& v) { answer[words[1]] = v; }, entry.value);
    out << answer.dump() << std::endl;
  } else if (command == "progress") {
    std::string path = argc == 2 ? Unquoted(words[2]) : std::string();
    if (path.empty() || (words[1] != "export" && words[1] != "import"))
      return Fail(lineNumber, "progress takes 'export FILE' or 'import FILE', e.g. progress export mine.json");
    // An import goes through the settings rows, as the dialog's does, so
    // the game shows the new values at once.
    auto* settings = world.FindComponent<menus::SettingsManager>();
    const auto result = words[1] == "export" ? config::ProgressFile::Export(path)
                        : settings           ? settings->ImportProgress(path)
                                             : config::ProgressFile::Import(path);
    json answer = {{"progress", words[1]}, {"ok", result.ok}, {"message", result.message}};
    out << answer.dump() << std::endl;
  } else if (command == "dump") {
    if (argc != 0) return Fail(lineNumber, "dump takes no arguments");
    out << DumpJson() << std::endl;
  } else if (command == "screenshot") {
    // A quoted name may hold blanks; the quotes are not part of it.
    std::string path = argc == 1 ? Unquoted(words[1]) : std::string();
    if (argc != 1 || path.empty()) return Fail(lineNumber, "screenshot takes a file name, e.g. screenshot menu.png");
    if (std::string error = backend->Screenshot(path); !error.empty()) return Fail(lineNumber, error);
  } else if (command == "record") {
    std::string path = argc == 2 && words[1] == "save" ? Unquoted(words[2]) : std::string();
    if (path.empty()) return Fail(lineNumber, "record takes 'save FILE', e.g. record save best.skyflight");
    const session::FlightRecord* record = session::FlightRecorder::Get().LastRecord();
    if (!record) return Fail(lineNumber, "no flight has ended yet, so there is no record to save");
    std::string error;
    if (!session::SaveRecord(path, *record, error)) return Fail(lineNumber, error);
  } else if (command == "verify" || command == "replay") {
    // In a child process of its own, which has flown nothing before: the
    // replay is re-simulated from the record alone and leaves this game's
    // saves alone.
    std::string path = argc == 1 ? Unquoted(words[1]) : std::string();
    if (path.empty()) return Fail(lineNumber, command + " takes a flight record's file name");
    std::string output;
    VerifyInChild(path, command == "replay", output);
    out << output;
  } else if (command == "daily" || command == "fly") {
    session::FlightRecorder& recorder = session::FlightRecorder::Get();
    std::string error;
    if (command == "daily") {
      std::string date = argc == 1 ? words[1] : session::TodayUtc();
      if (argc > 1 || !recorder.RequestDailySky(date))
        return Fail(lineNumber, "daily takes nothing (today, UTC) or a date, e.g. daily 2026-12-25");
      config::GameData::Instance().currentGameMode = config::GameConstants::GameMode::None;
    } else {
      auto code = argc == 1 ? session::DecodeFlightCode(words[1], error) : std::nullopt;
      if (!code) return Fail(lineNumber, "fly takes a flight code" + (error.empty() ? "" : ": " + error));
      recorder.RequestSky(code->setup.seed, code->setup.spawnPoint);
      config::GameData::Instance().currentGameMode = code->setup.mode;
    }
    session::GamePlayManager::Instance()->OnPlayBtnClicked();
  } else if (command == "type") {
    // The rest of the line, as a player types or pastes it into a field.
    if (argc == 0) return Fail(lineNumber, "type takes text, e.g. type 1G000-00000-01A2");
    const std::size_t from = line.find_first_not_of(" \t", line.find("type") + 4);
    std::string text = line.substr(from);
    text.erase(text.find_last_not_of(" \t\r") + 1);
    world.input().TypeText(text);
  } else if (command == "erase") {
    long long n = 1;
    if (argc > 1 || (argc == 1 && (!ToInt(words[1], n) || n < 1 || n > 1000)))
      return Fail(lineNumber, "erase takes an optional count of characters, e.g. erase 3");
    for (long long i = 0; i < n; ++i) world.input().EraseText();
  } else if (command == "drop") {
    std::string path = argc == 1 ? Unquoted(words[1]) : std::string();
    if (path.empty()) return Fail(lineNumber, "drop takes a file name, e.g. drop best.skyflight");
    world.input().ReportDroppedFile(path);
  } else if (command == "quit") {
    return false;
  } else {
    return Fail(lineNumber, "unknown command '" + command + "'");
  }
  out.flush();
  return true;
}

std::string HeadlessDriver::DumpJson() { return DumpState(world, &ledger); }

std::string DumpState(engine::World& world, const ThreatLedger* ledger) {
  using config::GameData;
  GameData& data = GameData::Instance();
  json dump;
  dump["time"] = std::round(world.time().time * 1e6) / 1e6;
  dump["frame"] = world.time().frameCount;
  dump["mode"] = config::GameConstants::ModeName(data.currentGameMode);
  dump["isRotate"] = data.isRotate;
  dump["isMovement"] = data.isMovement;
  dump["speeds"] = {{"player", Tidy(data.playerMoveSpeed)},
                    {"rocket", Tidy(data.rocketEnemyMoveSpeed)},
                    {"redRocket", Tidy(data.redRocketEnemyMoveSpeed)}};

  session::GamePlayManager* manager = session::GamePlayManager::Instance();
  session::GamePlayZone* zone = manager && world.ActiveScene() == data.GAME_SCENE_NAME ? manager->mZone() : nullptr;
  auto shown = [](engine::Component* c) { return c && c->gameObject().activeInHierarchy(); };
  engine::GameObject* settings = world.Find("Settings");
  auto* pause = world.FindComponent<menus::PauseManager>();
  dump["screens"] = {{"mainMenu", zone && shown(zone->mainMenuManager.get())},
                     {"hangar", zone && shown(zone->planeManager.get())},
                     {"challenge", zone && shown(zone->challangeManager.get())},
                     {"result", zone && shown(zone->gameOverAndCompleteManager.get())},
                     {"settings", settings != nullptr},
                     {"pause", pause && pause->IsPaused()}};
  // The flights panel over the main menu, apart from the screens above.
  auto* flights = world.FindComponent<menus::FlightsManager>(true);
  dump["flightsPanel"] = shown(flights);
  dump["flightEntry"] = flights ? flights->Entry() : std::string();
  // The button the keyboard's focus is on, by the operation it is bound to.
  json focus = nullptr;
  if (auto* keys = world.FindComponent<menus::MenuKeys>(); keys && keys->Focused())
    focus = keys->Focused()->gameObject().name;
  dump["focus"] = focus;

  json texts = json::object();
  json objects = json::object();
  for (const auto& object : world.Objects())
    for (const auto& component : object->Components())
      if (auto* described = dynamic_cast<framework::DescribedZone*>(component.get())) {
        FieldCollector collector(described->ZoneName(), texts, objects);
        described->VisitFields(collector);
      }
  dump["texts"] = texts;
  dump["objects"] = objects;

  json tags = json::object();
  for (std::string_view tag : {config::GameObjTags::PLAYER_TAG, config::GameObjTags::ROCKET_ENEMY,
                                config::GameObjTags::BIG_ENEMY, config::GameObjTags::COIN_TAG,
                                config::GameObjTags::ENEMY_QUEST, config::GameObjTags::ENEMY_SMOKE,
                                config::GameObjTags::RED_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY})
    tags[std::string(tag)] = world.FindGameObjectsWithTag(tag).size();
  dump["tags"] = tags;

  // The edge markers showing now, by the kind of threat they point at.
  json markers = {{"rocket", 0}, {"redRocket", 0}, {"bigEnemy", 0}};
  if (auto* threat = world.FindComponent<session::ThreatMarkers>()) {
    using Kind = session::ThreatMarkers::Kind;
    markers = {{"rocket", threat->shownCount(Kind::Rocket)},
               {"redRocket", threat->shownCount(Kind::RedRocket)},
               {"bigEnemy", threat->shownCount(Kind::BigEnemy)}};
  }
  dump["markers"] = markers;

  json player = {{"active", false}, {"x", 0.0}, {"y", 0.0}, {"heading", 0.0}};
  if (zone && zone->player) {
    engine::Transform& t = zone->player->transform();
    glm::vec3 right = t.right();
    player = {{"active", t.gameObject().activeInHierarchy()},
              {"x", Tidy(t.position().x)},
              {"y", Tidy(t.position().y)},
              {"heading", Tidy(std::atan2(right.y, right.x) * engine::Rad2Deg)}};
  }
  dump["player"] = player;

  ThreatLedger fresh;
  if (!ledger) {
    fresh.Update(world);
    ledger = &fresh;
  }
  const ThreatLedger::View& view = ledger->view();
  dump["view"] = {{"left", Tidy(view.left)}, {"right", Tidy(view.right)}, {"bottom", Tidy(view.bottom)},
                  {"top", Tidy(view.top)}};
  json threats = json::array();
  for (const ThreatLedger::Threat& t : ledger->threats()) {
    json one = {{"id", t.id}, {"kind", ThreatLedger::KindName(t.kind)}, {"x", Tidy(t.position.x)},
                {"y", Tidy(t.position.y)}, {"heading", Tidy(t.heading)}, {"age", Tidy(t.age)}};
    if (t.kind == ThreatLedger::Kind::Rocket) one["armed"] = t.armed;
    threats.push_back(one);
  }
  dump["threats"] = threats;

  json counters = json::object();
  if (zone)
    counters = {{"enemyKillCounter", zone->enemyKillCounter}, {"enemyPrefebCounter", zone->enemyPrefebCounter},
                {"sessionCoinCounter", zone->sessionCoinCounter}, {"timerCounter", zone->timerCounter},
                {"bigEnemyKillCounter", zone->bigEnemyKillCounter}, {"sessionScore", zone->sessionScore}};
  // Whether the flight under way (or the last one) was flown at a gentler
  // speed, and the game clock's pace now.
  counters["assisted"] = config::GameData::Instance().isAssisted;
  counters["pace"] = Tidy(world.time().timeScale);
  dump["session"] = counters;
  // The sky of the flight under way (or the last one): its seed and code.
  {
    const session::FlightRecorder& recorder = session::FlightRecorder::Get();
    const session::FlightSetup& sky = recorder.CurrentSetup();
    const session::FlightRecord* last = recorder.LastRecord();
    // A replay watched from the result screen: playing, and at what speed
    // (0 while paused).
    auto* watch = world.FindComponent<menus::WatchController>();
    dump["flight"] = {{"seed", sky.seed},
                      {"code", session::EncodeFlightCode(sky)},
                      {"recording", recorder.Recording()},
                      {"recorded", last ? json(last->frames.size()) : json(nullptr)},
                      {"watching", watch && watch->Watching()},
                      {"attract", watch && watch->Attracting()},
                      {"watchSpeed", !watch || !watch->Watching() ? 0 : watch->Paused() ? 0 : watch->Fast() ? 2 : 1}};
  }

  // The moments' effects as they stand, and whether motion is reduced.
  json effects = {{"reducedMotion", config::GameData::Instance().reducedMotion}};
  engine::Camera* camera = engine::Camera::main();
  auto* shake = camera ? camera->gameObject().GetComponent<session::ImpactShake>() : nullptr;
  effects["shaking"] = shake && shake->shaking();
  auto* feedback = session::FeedbackEffects::Find(world);
  effects["fading"] = feedback ? feedback->Showing("fade") : 0;
  effects["edgeFlashes"] = feedback ? feedback->Showing("edge") : 0;
  auto* party = world.FindComponent<session::Celebration>();
  effects["confetti"] = party ? party->piecesFlying() : 0;
  dump["effects"] = effects;

  json prefs = json::object();
  for (const auto& entry : engine::PrefStore::Get().All())
    std::visit([&](const auto& v) { prefs[entry.key] = v; }, entry.value);
  dump["prefs"] = prefs;
  const auto save = engine::PrefStore::Get().Status();
  dump["save"] = {{"saving", save.saving}, {"problem", save.problem}, {"valuesLost", save.valuesLost}};

  if (auto* quiet = dynamic_cast<engine::QuietDevice*>(&engine::Device::Get()))
    dump["device"] = {{"vibrations", quiet->vibrations}, {"screenAwake", quiet->screenAwake},
                      {"lastShareTitle", quiet->lastShareTitle}, {"lastShareText", quiet->lastShareText}};

  // A dump reads the played names (the driver's, or the browser test's
  // through the page): from the first one on they are kept for the next.
  engine::audio::Audio& audio = engine::audio::Audio::Get();
  audio.KeepPlayed(true);
  json played = json::array();
  for (const std::string& name : audio.TakePlayed()) played.push_back(name);
  dump["audio"] = {{"sound", audio.soundOn()}, {"music", audio.musicOn()}, {"played", played},
                   {"backend", audio.backendName()}};

  json log = json::array();
  for (const auto& l : engine::Log::TakeLines()) log.push_back({{"level", engine::Log::LevelName(l.level)}, {"text", l.text}});
  dump["log"] = log;
  return dump.dump(-1, ' ', false, json::error_handler_t::replace);
}

int RunHeadless(const Options& options) {
  engine::Log::SetEcho(false);
  // The real mixer on SDL's silent device, so a script runs every sound
  // path; $SDL_AUDIODRIVER still wins (disk, to hear what was mixed).
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  engine::audio::Audio::Install(
      std::make_unique<engine::audio::MixerAudio>(engine::audio::MixerAudio::Opening::AtOnce));
  engine::World world;
  if (std::string error = StartGame(world, options); !error.empty()) {
    std::cerr << "skydart: " << error << "\n";
    return 1;
  }
  if (std::string error; !AskForSky(options, error)) {
    std::cerr << "skydart: " << error << "\n";
    return 2;
  }
  HeadlessDriver driver(world, options, std::cout, std::cerr);
  int status = 0;
  if (options.script) {
    std::ifstream file(*options.script);
    if (!file) {
      std::cerr << "skydart: cannot read the script " << *options.script << "\n";
      return 2;
    }
    status = driver.Run(file);
  } else {
    status = driver.Run(std::cin);
  }
  engine::audio::Audio::Shutdown();
  engine::PrefStore::Get().Close();
  return QuitStatus(status);
}

}  // namespace app
