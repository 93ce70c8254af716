#pragma once
// Starting the game the same way for both backends: the configuration asset
// checked, the preference store placed, the random source seeded, the scenes
// registered and the loader scene loaded.

#include <string>

#include "app/Options.h"

#include <filesystem>

#include "engine/Identity.h"
#include "engine/sdl/SdlWindow.h"

namespace engine {
class World;
}

namespace app {

// The game's one identity, handed to the engine before anything starts: the
// window title, the application id (which names the desktop entry, the
// metainfo and the store link), the folder its saves and installed assets
// live under, the asset override variable and the window icon.
engine::Identity GameIdentity();
void InstallIdentity();

// Returns an error message for the player when the game cannot run (a
// broken or incomplete configuration asset), or empty.
std::string StartGame(engine::World& world, const Options& options);

// Whether nothing on screen moves by itself now (no flight under way or it
// is paused, no tween, no celebration): the window and the page then draw a
// few frames a second only.
bool AtRest(engine::World& world);

// Notes the moment the process began, for the start-up report; main()
// calls it before anything else.
void NoteProcessStart();

// The window's size, place and full-screen state, kept between runs in a
// small file beside the saves (window.json in the store's folder). A file
// that cannot be read is set aside as window.json.damaged with one warning,
// and the default placement is used.
std::filesystem::path WindowPlacementFile();
engine::WindowPlacement LoadWindowPlacement(const std::filesystem::path& file);
void SaveWindowPlacement(const std::filesystem::path& file, const engine::WindowPlacement& placement);

// Puts SDL2_mixer behind the audio layer; its device opens on a thread of
// its own with the first frame, and the game plays silent until then (or
// for good, with no device).
void InstallSound();

// A flight code (--fly) or a flight record (skydart FILE) names the sky of
// the next flight: its seed and mode. False, with a message, when it does
// not read.
bool AskForSky(const Options& options, std::string& error);
bool SkyAsked(const Options& options);

// The window game. Returns the process exit status.
int RunWindowGame(const Options& options);

// The exit status after the store has closed: `status`, or ProgressLostStatus
// (with a line on standard error) when a clean run lost changes it could not
// save, so that a launcher or a script can tell.
inline constexpr int ProgressLostStatus = 3;
int QuitStatus(int status);

}  // namespace app
