#pragma once
// The configuration asset and the session's live blackboard: the game scene's
// name, the logging switch, the run flags and current speeds, the current
// mode, and the three catalogues. Loaded from assets/GameData.json; never saved.

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "config/GameConstants.h"
#include "engine/Color.h"
#include "engine/Resources.h"
#include "framework/BData.h"

namespace config {

// One plane of the hangar.
struct PlaneData {
  std::string name;               // shown in the hangar
  engine::Sprite selectPaneSprite;
  engine::Sprite gamePaneSprite;
  float playerSpeed = 0.0f;
  float enemySpeed = 0.0f;
  float redEnemySpeed = 0.0f;
  int earning = 0;
  int points = 0;
  bool isLock = true;
  bool isShowNotification = false;
};

// One background or one trail colour of the hangar.
struct BGAndParticleData {
  std::string name;
  engine::Sprite selectSprite;
  engine::Texture gameTexture;
  int points = 0;
  bool isLock = true;
  engine::Color particleColor;
};

// Tuning beyond the original design, each part optional in the asset: with
// a part absent the game plays exactly as designed.
//
// Where ordinary rockets enter ("rocketSpawns"). The scene's spawn points
// sit around the camera; `distanceScale` moves each one out from the plane
// by that factor, and `turnWithPlane` turns them with the plane's heading,
// so that the first ones (the scene's "ahead" points) lie ahead of its nose
// wherever it flies. `facePlane` launches each rocket already pointing at
// the plane. `points`, when given, replace the scene's points: offsets from
// the plane in world units (x to the right of its nose, y ahead when the
// points turn with the plane, else screen right and up), used in turn.
// `recycleSeconds`, when over 0: a rocket that has trailed out of sight
// behind the plane, falling further back, for that long is taken away and
// launched again from the first point, so a plane that flies straight on
// after shaking its rockets off meets them again head on.
struct RocketSpawnData {
  std::vector<glm::vec2> points;
  float distanceScale = 1.0f;
  bool turnWithPlane = false;
  bool facePlane = false;
  float recycleSeconds = 0.0f;
};

// A threat that grows as a flight goes on ("risingThreat"). The design's
// opening wave and cap (`earning`) are its first step; every `stepSeconds`
// of play after that, the cap on live rockets rises by `rocketsPerStep` (at
// most `maxExtraRockets` over `earning`), a rocket is launched into the new
// room, and rockets fly `speedPerStep` faster (a share of the plane's rocket
// speed, at most `maxSpeedGain`). `stepSeconds` 0 means no growth.
// `launchAhead` (Trail's own threat only) above 0 launches each added rocket
// that many world units straight ahead of the nose, in place of the first
// rocket spawn point. `courseAhead` (Trail's own threat only) above 0
// launches it that many world units ahead along the course the plane has
// made good over the last `courseSteps` steps (where it went, not where its
// nose points), so a line flown blind, weaving about a steady course, meets
// it head on.
struct RisingThreatData {
  float stepSeconds = 0.0f;
  int rocketsPerStep = 0;
  int maxExtraRockets = 0;
  float speedPerStep = 0.0f;
  float maxSpeedGain = 0.0f;
  float launchAhead = 0.0f;
  float courseAhead = 0.0f;
  int courseSteps = 1;
};

// Where big enemies appear ("bigEnemySpawns"): `distance` world units ahead
// of the plane's nose, `clearance` to `spread` to one side or the other (so
// a plane flying straight on passes beside it), each further one a little
// further on, in place of the scene's spawn area when `distance` is above 0;
// with `holdPosition` they stay there rather than drift to where the plane
// started.
struct BigEnemySpawnData {
  float distance = 0.0f;
  float clearance = 0.0f;
  float spread = 0.0f;
  bool holdPosition = false;
};

// Coins drawn to a plane that flies near them ("coinAttraction"): a coin
// within `radius` world units of the plane drifts toward it at `speed`,
// rising to `maxSpeed` as it nears. `radius` 0 means coins stay where they
// drop.
struct CoinAttractionData {
  float radius = 0.0f;
  float speed = 0.0f;
  float maxSpeed = 0.0f;
};

// How fast rockets fly against the plane ("rocketPace"). When above 0,
// `ofPlane` makes an ordinary rocket's speed that share of the plane's and
// `redOfPlane` a red rocket's, in place of each plane's own figures, so
// every plane's rockets keep the same edge on it. `turn` scales how hard a
// rocket turns toward the plane (1, the design, when absent): below 1 a
// rocket faster than the plane still overshoots a late, hard turn. With
// `lead` above 0 an ordinary rocket steers for where the plane will be if it
// holds its course, up to that many seconds ahead (the design steers for the
// plane itself): a steady course is met head on, a late turn is missed.
struct RocketPaceData {
  float ofPlane = 0.0f;
  float redOfPlane = 0.0f;
  float turn = 1.0f;
  float lead = 0.0f;
};

// How much the flight's camera sees ("cameraView"): with `widen` above 0
// the view is that many times the design's size in each direction, and
// `widenPerSpeed` more per world unit a second a plane flies faster than the
// first plane, so a rocket coming in from the side shows sooner. The plane
// keeps its place on screen, so steering is the same.
struct CameraViewData {
  float widen = 0.0f;
  float widenPerSpeed = 0.0f;
};

// A big enemy's launch bays ("bigEnemyBays"). `armSeconds` above 0 is how
// long a new rocket flies straight out of its bay, harmless, before it homes
// (the design's 0.4 s otherwise); `launchReach` above 0 is how near, in
// screen pixels, the plane must come to a bay for it to launch (else the
// design's reach). With `returnSeconds` above 0, a big enemy that has been out
// of sight for that long without launching moves back ahead of the plane, so
// a flight never drifts on with nothing to meet.
// With `idleLaunchSeconds` above 0, a big enemy that has launched nothing
// for that long launches one rocket from its first bay wherever the plane is.
// With `returnOnCourse`, the one that moves back lands right on the plane's
// course, not to one side of it, so a plane that flies straight on meets it.
// With `launchAway`, a bay's rocket leaves facing straight away from the
// plane rather than the way the bay faces. With `followSpeed` above 0 (world
// units a second), a big enemy farther than `followNear` world units from
// the plane moves toward it at that speed, and stops at that distance.
struct BigEnemyBayData {
  float armSeconds = 0.0f;
  float launchReach = 0.0f;
  float returnSeconds = 0.0f;
  float idleLaunchSeconds = 0.0f;
  bool returnOnCourse = false;
  bool launchAway = false;
  float followSpeed = 0.0f;
  float followNear = 0.0f;
};

// The Counter challenge ("counterRules"): `spareRedRockets` more red rockets
// than the goal, so that not every one must be caught; `mineClearance`
// above 0 keeps a new mine that many world units from the plane, behind it
// if it would be laid nearer. With `redRocketsPass`, two red rockets that
// meet fly on through each other instead of destroying each other.
// `redOfPlane` above 0 is the red rockets' speed in Counter as a share of the
// plane's (in place of "rocketPace"'s or the plane's own red speed). With
// `refillRedRockets`, once all are launched another comes whenever the red
// rockets and mines left could no longer make up the goal.
struct CounterRulesData {
  int spareRedRockets = 0;
  float mineClearance = 0.0f;
  bool redRocketsPass = false;
  float redOfPlane = 0.0f;
  bool refillRedRockets = false;
};

// Each plane's handling ("planeHandling"): `turn[i]` multiplies how fast
// plane i follows the finger, the stick and the keys (1 when absent or past
// the end), so a later plane can turn as much tighter as it flies faster.
// `rocketTurn[i]` multiplies how hard the rockets chasing plane i turn
// toward it ("rocketPace"'s turn, 1 when absent or past the end): a later
// plane that brings more rockets can shake them off in wider turns, so
// they meet one another more often than they meet the plane.
struct PlaneHandlingData {
  std::vector<float> turn;
  std::vector<float> rocketTurn;
};

// How kills pay ("coinDrops"). `driftSpeed` above 0 sets a dropped coin
// drifting off at that many world units a second, in a random direction
// or, with `driftFromPlane`, straight away from the plane, as if flung out
// by the blast; `lifeSeconds` above 0 fades a coin nobody took after that
// long; with
// `scorePerValue` above 0 a coin picked up in free play is worth one coin
// more for every that many points the flight has scored, up to `maxValue`.
// Absent, a coin waits where it dropped and is worth one.
struct CoinDropData {
  float driftSpeed = 0.0f;
  bool driftFromPlane = false;
  float lifeSeconds = 0.0f;
  int scorePerValue = 0;
  int maxValue = 1;
};

class GameData final : public framework::BData<GameData> {
 public:
  static constexpr const char* TypeName = "GameData";

  std::string GAME_SCENE_NAME = "Game";
  bool logEnabled = true;
  bool isRotate = false;
  bool isMovement = false;
  float playerMoveSpeed = 0.1f;
  float playerRotationSpeed = 5.0f;
  float rocketEnemyMoveSpeed = 0.1f;
  float redRocketEnemyMoveSpeed = 0.1f;
  GameConstants::GameMode currentGameMode = GameConstants::GameMode::None;
  // The player's settings as the flight uses them, copied from the store
  // whenever they change (PlayerSettings::Apply), so a frame reads them
  // without a lookup: reduced motion, and the finger's and the keys'
  // steering rates (1 is the usual rate).
  bool reducedMotion = false;
  float steeringSensitivity = 1.0f;
  float keyTurnRate = 1.0f;
  // Set once any part of the flight under way (or the last one) was flown
  // at a gentler speed: its best is kept apart, and it counts for no unlock
  // above the second plane and not for the daily flight.
  bool isAssisted = false;
  std::vector<PlaneData> planeData;
  std::vector<BGAndParticleData> bgData;
  std::vector<BGAndParticleData> particleData;
  RocketSpawnData rocketSpawns;
  RisingThreatData risingThreat;
  // The Trail countdown's own growing threat ("trailThreat"), read as
  // "risingThreat" is; while its `stepSeconds` is above 0 it takes the
  // place of the rising threat in Trail, and each rocket it adds is
  // launched ahead of the plane's nose, across the line it flies.
  RisingThreatData trailThreat;
  // Free play's own growing threat ("freePlayThreat"), read as
  // "risingThreat" is; while its `stepSeconds` is above 0 it takes the place
  // of the rising threat in free play, so the challenges keep theirs.
  RisingThreatData freePlayThreat;
  BigEnemySpawnData bigEnemySpawns;
  CoinAttractionData coinAttraction;
  RocketPaceData rocketPace;
  CameraViewData cameraView;
  BigEnemyBayData bigEnemyBays;
  CounterRulesData counterRules;
  PlaneHandlingData planeHandling;
  CoinDropData coinDrops;

  std::string getResrcPath() const override;
  void FromJson(const nlohmann::json& json);

  // What a game that cannot run without it lacks ("no planes in planeData"),
  // or empty when the catalogues are usable.
  std::string MissingCatalogue() const;
};

}  // namespace config
