#pragma once
// The game's sounds by name (the generator's effect names) and the one place
// the player's sound and music switches reach the audio layer.
//
// Every moment a player should hear has its own effect: a tap, Play, a
// rocket launched, a rocket passing close, a pair of rockets exploding, a
// rocket hitting a red mine, a big enemy going up, a coin dropping and one
// picked up, the crash, the last three seconds of the Trail countdown, a
// challenge completed or failed, a new best, a plane unlocked, a purchase
// and a tap on something the balance does not cover.

#include <glm/glm.hpp>

namespace session::Sounds {

inline constexpr const char* Tap = "tap";
inline constexpr const char* Play = "play";
inline constexpr const char* Launch = "launch";
inline constexpr const char* Whoosh = "whoosh";
inline constexpr const char* Explode = "explode";
inline constexpr const char* Mine = "mine";
inline constexpr const char* BigBoom = "bigboom";
inline constexpr const char* CoinDrop = "coindrop";
inline constexpr const char* Coin = "coin";
inline constexpr const char* Crash = "crash";
inline constexpr const char* Tick = "tick";
inline constexpr const char* Complete = "complete";
inline constexpr const char* Fail = "fail";
inline constexpr const char* NewBest = "newbest";
inline constexpr const char* Unlock = "unlock";
inline constexpr const char* Buy = "buy";
inline constexpr const char* Denied = "denied";

// Buttons' tap sound and the stored switches, at the game scene's start.
void Start();
// Reads "SOUND_KEY" and "MUSIC_KEY" (default 1 each: on) into the audio layer.
void ApplySwitches();

// An effect centred, or placed between the speakers by where it happens.
void PlayUi(const char* name);
void PlayAt(const char* name, const glm::vec3& worldPosition);
// A big moment: its effect, with the music ducked under it for `seconds`.
void PlayBig(const char* name, float seconds);
void DuckMusic(float seconds);

}  // namespace session::Sounds
