// skydart: the game in a window, or headless under a script.

#include <iostream>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "config/ProgressFile.h"
#include "engine/prefs/PrefStore.h"

int main(int argc, char** argv) {
  app::NoteProcessStart();
  app::InstallIdentity();
  std::string error;
  app::Options options = app::ParseOptions(argc, argv, error);
  if (!error.empty()) {
    std::cerr << "skydart: " << error << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << app::UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << "skydart " << SKYDART_VERSION << "\n";
    return 0;
  }
  if (options.exportProgress || options.importProgress) {
    if (options.prefsDir) engine::PrefStore::Get().SetDirectory(*options.prefsDir);
    const auto result = options.exportProgress ? config::ProgressFile::Export(*options.exportProgress)
                                               : config::ProgressFile::Import(*options.importProgress);
    // Held in memory only (another copy of the game has the save): quitting
    // now would drop them, so that is a failure here.
    const bool done = result.ok && result.saved;
    engine::PrefStore::Get().Close();
    (done ? std::cout : std::cerr) << "skydart: " << result.message << "\n";
    return done ? 0 : 1;
  }
  if (options.verify) return app::RunVerify(*options.verify, options.dumpAtEnd, std::cout, std::cerr);
  return options.headless ? app::RunHeadless(options) : app::RunWindowGame(options);
}
