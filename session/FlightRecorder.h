#pragma once
// Where a flight's seed comes from, what resets when it starts, and the
// record it leaves behind.
//
// Every flight starts from its own seed: the one a replay, a flight code or
// the daily sky asks for, or else the next of the game's own seeds (the
// first is --seed's, when given). Starting a flight reseeds the random
// streams and notes the fixed steps' phase (a replay puts it back), so the
// same seed and the same input fly the same whatever came before. While the flight
// runs, the recorder notes the input steering read in each frame (after the
// user interface took its presses) and the frame's time; paused frames,
// which move nothing, are left out. A replay hands the noted input back in
// their place, frame by frame.
//
// The recorder keeps its frame list from flight to flight, room for ten
// minutes at 60 fps made once, so a steady frame of recording allocates
// nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/FlightRecord.h"

namespace engine {
class World;
class Transform;
class GameObject;
}  // namespace engine

namespace session {

class FlightRecorder final {
 public:
  static FlightRecorder& Get();

  // The game's own seeds: the first flight gets `seed` (its low 40 bits),
  // each later one the next of a sequence drawn from it.
  void SetSeedSource(std::uint64_t seed);

  // The next flight flies this seed, its first rocket from this spawn
  // point, instead of the game's own.
  // `keptAs` names the file the flight's best record is kept in, beside
  // the saves (the daily sky keeps one a day); empty: the mode's own.
  void RequestSky(std::uint64_t seed, int spawnPoint = 0, std::string keptAs = {}) {
    requestedSeed = seed & seedMask;
    requestedSpawnPoint = spawnPoint;
    requestedKeep = std::move(keptAs);
  }
  // Where a finished flight's record is kept when it beats the one there:
  // "flights/best-<mode>.skyflight" beside the saves, or a requested name.
  // Replays, assisted flights and flights left for Home keep nothing.
  std::filesystem::path KeptRecordFile() const;
  // The date (YYYY-MM-DD) of the daily sky the current or last flight
  // flies, or empty when it flies another.
  std::string DailyDate() const { return keepAs.rfind("daily-", 0) == 0 ? keepAs.substr(6) : std::string(); }
  // The next flight flies the daily sky of `date`; false if it is no date.
  bool RequestDailySky(const std::string& date);
  // The next flight replays these frames (its seed must be requested too).
  void RequestReplay(const FlightRecord* record) { replaySource = record; }

  // A flight starts: the sky is read from the mode and the store, the
  // streams reseeded, recording (or replaying) begins. `spawnPoint` is
  // where the session's rockets would go on from; the returned one is
  // where this flight's go on from (a requested sky's own).
  int Begin(engine::World& world, int spawnPoint);
  // The flight's moment of truth (a crash, a goal, the countdown's end):
  // the plane and every rocket go into the state hash.
  void NoteGameOver(engine::World& world, const engine::Transform& plane);
  // The result is final (the result screen is filled, or Home was taken).
  void End(engine::World& world, const FlightResult& result);

  bool Recording() const { return active; }
  // Whether the flight under way replays a record.
  bool Replaying() const { return active && replaying != nullptr; }
  // A replay watched in the game leaves the flight it replayed as the last
  // one (its record is what "record save" and the result screen speak of).
  void RestoreLast(const FlightRecord& record) {
    last = record;
    hasLast = true;
  }
  void ForgetLast() { hasLast = false; }
  // Something other than the player steered the flight under way (the
  // driver's autopilot): it is recorded like any other, but kept as no
  // one's best. A flight at a gentler speed is assisted too.
  void NoteAssisted() { assisted = active; }
  bool Assisted() const { return assisted; }
  const FlightSetup& CurrentSetup() const { return current.setup; }
  // The last finished flight, if any.
  const FlightRecord* LastRecord() const { return hasLast ? &last : nullptr; }
  // Frames the running replay has handed back so far, and whether it ran
  // out (the flight asked for more frames than the record holds).
  std::size_t ReplayedFrames() const { return replayAt; }
  bool ReplayOverrun() const { return replayOverrun; }

 private:
  FlightRecorder();
  void OnInput(engine::World& world);
  void KeepIfBest();

  std::uint64_t nextSeed;
  bool firstSeed = true;
  std::optional<std::uint64_t> requestedSeed;
  int requestedSpawnPoint = 0;
  std::string requestedKeep;
  std::string keepAs;
  const FlightRecord* replaySource = nullptr;
  const FlightRecord* replaying = nullptr;
  std::size_t replayAt = 0;
  bool replayOverrun = false;
  bool active = false;
  bool assisted = false;
  std::uint64_t gameOverHash = 0;
  std::vector<engine::GameObject*> found;  // kept between game overs
  FlightRecord current;
  FlightRecord last;
  bool hasLast = false;
};

// FNV-1a over the bytes of values, for the state hash.
class StateHasher {
 public:
  template <class T>
  void Add(const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof(T); ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  }
  std::uint64_t value() const { return hash; }

 private:
  std::uint64_t hash = 0xcbf29ce484222325ull;
};

}  // namespace session
