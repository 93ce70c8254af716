/*
 * Turns the parsed configuration asset into the live GameData that the game reads. FromJson fills
 * the top-level settings and the three catalogues first, then the optional tuning sections, whose
 * numbers pass through Section so that a bad one stops the load with its field named. An absent
 * top-level value keeps what the object already holds, while catalogues and tuning are reset
 * before they are read. MissingCatalogue is a separate check for after the load, since FromJson
 * accepts empty catalogues.
 */
#include "config/GameData.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace config {
namespace {

// A value that is not an array, or has fewer than three entries, yields engine::Color's own
// default instead of an error. Three numbers get an alpha of 1, so [1, 0.5, 0] reads as 1, 0.5, 0,
// 1; an entry that is not a number throws.
engine::Color ReadColor(const nlohmann::json& json) {
  engine::Color color;
  if (json.is_array() && json.size() >= 3) {
    color.r = json[0].get<float>();
    color.g = json[1].get<float>();
    color.b = json[2].get<float>();
    color.a = json.size() >= 4 ? json[3].get<float>() : 1.0f;
  }
  return color;
}

// Serves both bgData and particleData, which share one shape. A missing field takes the fallback
// given here, but one of the wrong type, such as a number for the name, throws and ends the load.
BGAndParticleData ReadItem(const nlohmann::json& json) {
  BGAndParticleData item;
  item.name = json.value("name", std::string());
  item.selectSprite = {json.value("selectSprite", std::string())};
  item.gameTexture = {json.value("gameTexture", std::string())};
  item.points = json.value("points", 0);
  // A background's or trail colour's points are its price, paid from the
  // balance: a negative one cannot be played with, and reads as the price
  // of an entry that names none.
  if (item.points < 0) {
    engine::Log::Warning("GameData: " + item.name + " has the price " + std::to_string(item.points) +
                         ", which cannot be negative; it is free");
    item.points = 0;
  }
  item.isLock = json.value("isLock", true);
  if (json.contains("particleColor")) item.particleColor = ReadColor(json["particleColor"]);
  return item;
}

// A number of the optional tuning sections, read with its range checked:
// a value the game cannot fly with (beyond a float, or a count that would
// overflow the arithmetic it feeds) stops the load with a message naming
// the field, rather than aborting a flight later.
struct Section {
  // Held by reference, and the name by pointer, so both must outlive the Section. Callers keep the
  // json in a named local for as long as they read from it.
  const nlohmann::json& json;
  const char* name;

  // The fallback is returned without a range check, so it must already be a usable value. Both
  // limits are inclusive. A field that is present but null does not fall back; it throws.
  double Read(const char* field, double fallback, double low, double high, bool whole) const {
    if (!json.contains(field)) return fallback;
    const nlohmann::json& value = json.at(field);
    const std::string full = std::string(name) + "." + field;
    // With whole set, the JSON type decides and not the value: 3 passes, while 3.0 is held as a
    // floating number and is refused.
    if (!value.is_number() || (whole && !value.is_number_integer()))
      throw std::runtime_error(full + " is " + value.dump() + ", not " + (whole ? "a whole number" : "a number"));
    const double number = value.get<double>();
    // NaN compares false with both limits, so the range tests alone would let it through.
    if (!std::isfinite(number) || number < low || number > high) {
      std::ostringstream message;
      message << full << " is " << value.dump() << ", outside " << low << " to " << high;
      throw std::runtime_error(message.str());
    }
    return number;
  }
  float Float(const char* field, float fallback, double low, double high) const {
    return static_cast<float>(Read(field, fallback, low, high, false));
  }
  int Int(const char* field, int fallback, int low, int high) const {
    return static_cast<int>(Read(field, fallback, low, high, true));
  }
};

// Distances and speeds in world units, times in seconds: far beyond any
// tuning, well inside a float and the physics.
constexpr double farLimit = 1.0e5;

}  // namespace

std::string GameData::getResrcPath() const { return "ArchitectureScripts/Data"; }

// Fields are assigned as they are read, so when a bad value throws, the ones before it have
// already changed.
void GameData::FromJson(const nlohmann::json& json) {
  // Passing the member as its own fallback keeps its present value when the asset leaves the key
  // out. These plain reads check the type but not the range.
  GAME_SCENE_NAME = json.value("GAME_SCENE_NAME", GAME_SCENE_NAME);
  logEnabled = json.value("logEnabled", logEnabled);
  isRotate = json.value("isRotate", isRotate);
  isMovement = json.value("isMovement", isMovement);
  playerMoveSpeed = json.value("playerMoveSpeed", playerMoveSpeed);
  playerRotationSpeed = json.value("playerRotationSpeed", playerRotationSpeed);
  rocketEnemyMoveSpeed = json.value("rocketEnemyMoveSpeed", rocketEnemyMoveSpeed);
  redRocketEnemyMoveSpeed = json.value("redRocketEnemyMoveSpeed", redRocketEnemyMoveSpeed);
  if (json.contains("currentGameMode"))
    currentGameMode = static_cast<GameConstants::GameMode>(json["currentGameMode"].get<int>());
  // Cleared so that a second load replaces the planes instead of appending to them. The asset's
  // order is kept because planeHandling's factors are matched to planes by position.
  planeData.clear();
  for (const auto& entry : json.value("planeData", nlohmann::json::array())) {
    PlaneData plane;
    plane.name = entry.value("name", std::string());
    plane.selectPaneSprite = {entry.value("selectPaneSprite", std::string())};
    plane.gamePaneSprite = {entry.value("gamePaneSprite", std::string())};
    plane.playerSpeed = entry.value("playerSpeed", 0.0f);
    plane.enemySpeed = entry.value("enemySpeed", 0.0f);
    plane.redEnemySpeed = entry.value("redEnemySpeed", 0.0f);
    plane.earning = entry.value("earning", 0);
    plane.points = entry.value("points", 0);
    plane.isLock = entry.value("isLock", true);
    plane.isShowNotification = entry.value("isShowNotification", false);
    planeData.push_back(plane);
  }
  bgData.clear();
  for (const auto& entry : json.value("bgData", nlohmann::json::array())) bgData.push_back(ReadItem(entry));
  particleData.clear();
  for (const auto& entry : json.value("particleData", nlohmann::json::array()))
    particleData.push_back(ReadItem(entry));
  // The tuning sections follow one pattern: reset to the header's defaults, then override the
  // fields the asset names. The reset must come first, because each member is also its own
  // fallback and would otherwise carry over the previous load's value.
  rocketSpawns = {};
  // A section that is present but not an object, such as null, counts as absent. Declaring the
  // copy in the if keeps it alive for the whole block, as Section's reference needs.
  if (const auto spawns = json.value("rocketSpawns", nlohmann::json::object()); spawns.is_object()) {
    for (const auto& point : spawns.value("points", nlohmann::json::array())) {
      // Rebuilt as an object so that Section can check each coordinate by name: an x of 200000
      // stops the load with "rocketSpawns.points[].x is 200000, outside -100000 to 100000". A
      // point with fewer than two entries makes at throw.
      const nlohmann::json xy = {{"x", point.at(0)}, {"y", point.at(1)}};
      const Section at{xy, "rocketSpawns.points[]"};
      rocketSpawns.points.emplace_back(at.Float("x", 0.0f, -farLimit, farLimit), at.Float("y", 0.0f, -farLimit, farLimit));
    }
    const Section section{spawns, "rocketSpawns"};
    rocketSpawns.distanceScale = section.Float("distanceScale", rocketSpawns.distanceScale, 0.0, 1000.0);
    // Section reads only numbers, so flags go through value, which throws for anything but true or
    // false.
    rocketSpawns.turnWithPlane = spawns.value("turnWithPlane", rocketSpawns.turnWithPlane);
    rocketSpawns.facePlane = spawns.value("facePlane", rocketSpawns.facePlane);
    rocketSpawns.recycleSeconds = section.Float("recycleSeconds", rocketSpawns.recycleSeconds, 0.0, farLimit);
  }
  bigEnemySpawns = {};
  if (const auto big = json.value("bigEnemySpawns", nlohmann::json::object()); big.is_object()) {
    const Section section{big, "bigEnemySpawns"};
    bigEnemySpawns.distance = section.Float("distance", bigEnemySpawns.distance, 0.0, farLimit);
    bigEnemySpawns.clearance = section.Float("clearance", bigEnemySpawns.clearance, 0.0, farLimit);
    bigEnemySpawns.spread = section.Float("spread", bigEnemySpawns.spread, 0.0, farLimit);
    bigEnemySpawns.holdPosition = big.value("holdPosition", bigEnemySpawns.holdPosition);
  }
  // The counts stay small enough that no sum or product of them overflows.
  auto readThreat = [&](const char* key, RisingThreatData& threat) {
    // Reset before the early return, so a key that is absent or not an object leaves this threat
    // without growth instead of at its last loaded values.
    threat = {};
    const auto object = json.value(key, nlohmann::json::object());
    if (!object.is_object()) return;
    const Section section{object, key};
    threat.stepSeconds = section.Float("stepSeconds", threat.stepSeconds, 0.0, farLimit);
    threat.rocketsPerStep = section.Int("rocketsPerStep", threat.rocketsPerStep, 0, 1000);
    threat.maxExtraRockets = section.Int("maxExtraRockets", threat.maxExtraRockets, 0, 1000);
    threat.speedPerStep = section.Float("speedPerStep", threat.speedPerStep, 0.0, farLimit);
    threat.maxSpeedGain = section.Float("maxSpeedGain", threat.maxSpeedGain, 0.0, farLimit);
    threat.launchAhead = section.Float("launchAhead", threat.launchAhead, 0.0, farLimit);
    threat.courseAhead = section.Float("courseAhead", threat.courseAhead, 0.0, farLimit);
    // The course is measured over this many past steps, so unlike the counts above it cannot be 0.
    threat.courseSteps = section.Int("courseSteps", threat.courseSteps, 1, 1000);
  };
  readThreat("risingThreat", risingThreat);
  readThreat("trailThreat", trailThreat);
  readThreat("freePlayThreat", freePlayThreat);
  coinDrops = {};
  if (const auto drops = json.value("coinDrops", nlohmann::json::object()); drops.is_object()) {
    const Section section{drops, "coinDrops"};
    coinDrops.driftSpeed = section.Float("driftSpeed", coinDrops.driftSpeed, 0.0, farLimit);
    coinDrops.driftFromPlane = drops.value("driftFromPlane", coinDrops.driftFromPlane);
    coinDrops.lifeSeconds = section.Float("lifeSeconds", coinDrops.lifeSeconds, 0.0, farLimit);
    coinDrops.scorePerValue = section.Int("scorePerValue", coinDrops.scorePerValue, 0, 1000000);
    coinDrops.maxValue = section.Int("maxValue", coinDrops.maxValue, 1, 1000);
  }
  planeHandling = {};
  if (const auto handling = json.value("planeHandling", nlohmann::json::object()); handling.is_object()) {
    // One factor a plane, in planeData's order.
    auto factors = [&](const std::string& name, std::vector<float>& into) {
      const auto list = handling.value(name, nlohmann::json::array());
      // A list of the wrong type stops the load, whereas a wrong type for the whole section is
      // only ignored. The length is not compared with planeData's.
      if (!list.is_array()) throw std::runtime_error("planeHandling." + name + " is " + list.dump() + ", not a list");
      for (std::size_t i = 0; i < list.size(); ++i) {
        // The index goes into the field's name so that the error points at the entry: a second
        // turn factor of 0 gives "planeHandling.turn[1] is 0, outside 0.01 to 100".
        const std::string field = name + "[" + std::to_string(i) + "]";
        const nlohmann::json one = {{field, list[i]}};
        const Section section{one, "planeHandling"};
        // The lower limit is above 0, so a factor can slow a turn but not stop or reverse it. The
        // fallback is never used, since the field was put in just above.
        into.push_back(section.Float(field.c_str(), 1.0f, 0.01, 100.0));
      }
    };
    factors("turn", planeHandling.turn);
    factors("rocketTurn", planeHandling.rocketTurn);
  }
  coinAttraction = {};
  if (const auto pull = json.value("coinAttraction", nlohmann::json::object()); pull.is_object()) {
    const Section section{pull, "coinAttraction"};
    coinAttraction.radius = section.Float("radius", coinAttraction.radius, 0.0, farLimit);
    coinAttraction.speed = section.Float("speed", coinAttraction.speed, 0.0, farLimit);
    coinAttraction.maxSpeed = section.Float("maxSpeed", coinAttraction.maxSpeed, 0.0, farLimit);
  }
  // The flight's fairness levers: shares of the plane's pace and of the
  // design's view and turn (a hundred times is far beyond any tuning),
  // times and distances as above, and a count of spare red rockets.
  rocketPace = {};
  if (const auto pace = json.value("rocketPace", nlohmann::json::object()); pace.is_object()) {
    const Section section{pace, "rocketPace"};
    rocketPace.ofPlane = section.Float("ofPlane", rocketPace.ofPlane, 0.0, 100.0);
    rocketPace.redOfPlane = section.Float("redOfPlane", rocketPace.redOfPlane, 0.0, 100.0);
    rocketPace.turn = section.Float("turn", rocketPace.turn, 0.0, 100.0);
    rocketPace.lead = section.Float("lead", rocketPace.lead, 0.0, 100.0);
  }
  cameraView = {};
  if (const auto view = json.value("cameraView", nlohmann::json::object()); view.is_object()) {
    const Section section{view, "cameraView"};
    cameraView.widen = section.Float("widen", cameraView.widen, 0.0, 100.0);
    cameraView.widenPerSpeed = section.Float("widenPerSpeed", cameraView.widenPerSpeed, -100.0, 100.0);
  }
  bigEnemyBays = {};
  if (const auto bays = json.value("bigEnemyBays", nlohmann::json::object()); bays.is_object()) {
    const Section section{bays, "bigEnemyBays"};
    // 0 is the off value of armSeconds, launchReach, returnSeconds, idleLaunchSeconds and
    // followSpeed, so the lower limit has to admit it.
    bigEnemyBays.armSeconds = section.Float("armSeconds", bigEnemyBays.armSeconds, 0.0, farLimit);
    bigEnemyBays.launchReach = section.Float("launchReach", bigEnemyBays.launchReach, 0.0, farLimit);
    bigEnemyBays.returnSeconds = section.Float("returnSeconds", bigEnemyBays.returnSeconds, 0.0, farLimit);
    bigEnemyBays.idleLaunchSeconds =
        section.Float("idleLaunchSeconds", bigEnemyBays.idleLaunchSeconds, 0.0, farLimit);
    bigEnemyBays.returnOnCourse = bays.value("returnOnCourse", bigEnemyBays.returnOnCourse);
    bigEnemyBays.launchAway = bays.value("launchAway", bigEnemyBays.launchAway);
    bigEnemyBays.followSpeed = section.Float("followSpeed", bigEnemyBays.followSpeed, 0.0, farLimit);
    bigEnemyBays.followNear = section.Float("followNear", bigEnemyBays.followNear, 0.0, farLimit);
  }
  counterRules = {};
  if (const auto counter = json.value("counterRules", nlohmann::json::object()); counter.is_object()) {
    const Section section{counter, "counterRules"};
    counterRules.spareRedRockets = section.Int("spareRedRockets", counterRules.spareRedRockets, 0, 1000);
    counterRules.mineClearance = section.Float("mineClearance", counterRules.mineClearance, 0.0, farLimit);
    counterRules.redRocketsPass = counter.value("redRocketsPass", counterRules.redRocketsPass);
    counterRules.refillRedRockets = counter.value("refillRedRockets", counterRules.refillRedRockets);
    counterRules.redOfPlane = section.Float("redOfPlane", counterRules.redOfPlane, 0.0, farLimit);
  }
}

// Only the first gap is named, so an asset that lacks all three catalogues reports the planes. One
// entry of each kind is enough, whatever it holds.
std::string GameData::MissingCatalogue() const {
  if (planeData.empty()) return "no planes in planeData";
  if (bgData.empty()) return "no backgrounds in bgData";
  if (particleData.empty()) return "no trail colours in particleData";
  return {};
}

}  // namespace config
