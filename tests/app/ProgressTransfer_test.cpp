// Carrying progress between two installs: the command line, the driver and
// the settings dialog's Export and Import rows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/DriverFixture.h"
#include "app/ProgramRun.h"
#include "config/PrefsKey.h"
#include "config/ProgressFile.h"
#include "menus/MainMenuManager.h"
#include "menus/MainMenuZone.h"
#include "menus/SettingsManager.h"
#include "menus/SettingsZone.h"

namespace {

namespace fs = std::filesystem;

// Two save folders under one temporary root stand for two installs. The process id in the root's
// name keeps parallel runs apart, and clearing it first removes what an interrupted run may have
// left.
TEST(ProgressTransfer, TheCommandLineCarriesProgressToAnotherSaveAndRefusesADamagedFile) {
  const fs::path root = fs::temp_directory_path() / ("skydart-progress-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path desk = root / "desktop", other = root / "other", file = root / "mine.json";
  fs::create_directories(desk);
  fs::create_directories(other);
  // The quoted list is stored as a string, not as JSON, which is why it is expected back inside
  // quotes below.
  ASSERT_EQ(RunScript(desk, "pref-set COIN_KEY 321\npref-set LOCKED_PLANE_KEY \"[true,true]\"\n").status, 0);
  ProgramRun exported = RunSkydart("--prefs-dir " + desk.string() + " --export-progress " + file.string());
  ASSERT_EQ(exported.status, 0) << exported.out;
  EXPECT_NE(exported.out.find(file.string()), std::string::npos) << exported.out;

  // The receiving save already holds 9 coins, so reading 321 afterwards proves that the import
  // replaces a value and does not merely fill an empty save.
  ASSERT_EQ(RunScript(other, "pref-set COIN_KEY 9\n").status, 0);
  ProgramRun imported = RunSkydart("--prefs-dir " + other.string() + " --import-progress " + file.string());
  ASSERT_EQ(imported.status, 0) << imported.out;
  ProgramRun read = RunScript(other, "pref-get COIN_KEY\npref-get LOCKED_PLANE_KEY\n");
  EXPECT_NE(read.out.find("{\"COIN_KEY\":321}"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("{\"LOCKED_PLANE_KEY\":\"[true,true]\"}"), std::string::npos) << read.out;

  // One byte changed in a value: refused, status 1, the save as it was.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string damaged = text.str();
  // Three digits replace three digits, so the text keeps its length and stays well-formed JSON,
  // and the refusal has to come from the checksum. If "321" were not in the file, replace would
  // throw std::out_of_range.
  damaged.replace(damaged.find("321"), 3, "999");
  // The unnamed stream closes at the end of this statement, so the changed text is on disk before
  // the program opens the file.
  std::ofstream(file, std::ios::trunc) << damaged;
  ProgramRun refused = RunSkydart("--prefs-dir " + other.string() + " --import-progress " + file.string());
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("checksum does not match"), std::string::npos) << refused.out;
  EXPECT_NE(RunScript(other, "pref-get COIN_KEY\n").out.find("{\"COIN_KEY\":321}"), std::string::npos);

  // A flag without its file name is a usage error with status 2, distinct from the 1 of a refused
  // file.
  EXPECT_EQ(RunSkydart("--import-progress").status, 2);
  fs::remove_all(root);
}

// Points the documents folder at a directory of the test's own, so the dialog's export never lands
// among the user's real documents.
class ProgressRows : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    docs = prefsDir.parent_path() / (prefsDir.filename().string() + "-docs");
    fs::create_directories(docs);
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // flag keeps an unset variable apart from an empty one, so TearDown can restore either.
    const char* was = std::getenv("XDG_DOCUMENTS_DIR");
    hadDocs = was != nullptr;
    if (was) oldDocs = was;
    ::setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  }
  void TearDown() override {
    if (hadDocs)
      ::setenv("XDG_DOCUMENTS_DIR", oldDocs.c_str(), 1);
    else
      ::unsetenv("XDG_DOCUMENTS_DIR");
    fs::remove_all(docs);
    DriverFixture::TearDown();
  }
  std::string Note() { return world.FindComponent<menus::SettingsManager>()->zone->progressText->text; }
  // True only while both the progress panel and its confirm part are active.
  bool Asking() {
    const auto& z = world.FindComponent<menus::SettingsManager>()->zone;
    return z->progressObj->activeSelf() && z->importConfirmObj->activeSelf();
  }
  // Reads the menu's label, not the stored coins, so a menu left stale by an import is caught.
  std::string Balance() { return world.FindComponent<menus::MainMenuManager>()->mZone()->coinsText->text; }
  fs::path docs;
  bool hadDocs = false;
  std::string oldDocs;
};

TEST_F(ProgressRows, ExportThenImportAsksFirstAndTheGameShowsTheFilesValues) {
  Run("pref-set COIN_KEY 250\npref-set REDUCED_MOTION_KEY 1\npress OnSettingBtnCLicked\nframes 1");
  Run("press OnExportProgressBtnClicked");
  const fs::path file = docs / config::ProgressFile::FileName;
  ASSERT_TRUE(fs::exists(file));
  EXPECT_NE(Note().find(file.string()), std::string::npos) << Note();

  // Both values now differ from the exported 250 and 1, so finding those again later can only come
  // from the file.
  Run("pref-set COIN_KEY 3\npref-set REDUCED_MOTION_KEY 0");
  Run("press OnImportProgressBtnClicked\nframes 1");
  EXPECT_TRUE(Asking());
  Run("press OnImportCancelBtnClicked\nframes 1");
  EXPECT_FALSE(Asking());
  EXPECT_EQ(config::PrefsKey::GetCoins(), 3) << "cancelled: nothing replaced";

  Run("press OnImportProgressBtnClicked\nframes 1\npress OnImportConfirmBtnClicked\nframes 1");
  EXPECT_FALSE(Asking());
  EXPECT_NE(Note().find("Progress imported"), std::string::npos) << Note();
  Run("press OnProgressOkBtnClicked");
  EXPECT_EQ(config::PrefsKey::GetCoins(), 250);
  EXPECT_EQ(Balance(), "250") << "the menu shows the new balance";
  EXPECT_TRUE(Dump()["effects"]["reducedMotion"].get<bool>()) << "the game follows the imported settings";

  // A damaged file at the same place: refused, said so, nothing changed.
  std::ofstream(file, std::ios::trunc) << "{\"format\":1,";
  // Here 17 differs from both the exported 250 and the earlier 3, so an import that still went
  // through would show.
  Run("pref-set COIN_KEY 17\npress OnImportProgressBtnClicked\nframes 1\npress OnImportConfirmBtnClicked");
  EXPECT_NE(Note().find("Nothing was changed"), std::string::npos) << Note();
  EXPECT_EQ(config::PrefsKey::GetCoins(), 17);
}

TEST_F(ProgressRows, TheDriversProgressCommandsAnswerInOneLine) {
  const fs::path file = docs / "driver.json";
  // Export at 44, drop to 1, import: the menu must read 44 again, with no frame run in between.
  Run("pref-set COIN_KEY 44\nprogress export " + file.string() + "\npref-set COIN_KEY 1\nprogress import " +
      file.string());
  EXPECT_NE(out.str().find("{\"message\":\"Progress saved to"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"ok\":true,\"progress\":\"import\""), std::string::npos) << out.str();
  EXPECT_EQ(Balance(), "44");
  // A missing file name and an unknown verb both make Execute return false.
  EXPECT_FALSE(driver->Execute("progress import", 1));
  EXPECT_FALSE(driver->Execute("progress send " + file.string(), 1));
}

}  // namespace
