// What the player is told when progress cannot be saved: the notice over the
// screens while it lasts, and the exit status at quit when progress was lost.

#include <chrono>
#include <fstream>
#include <thread>

#include "app/DriverFixture.h"
#include "app/ProgramRun.h"

namespace {

class SaveNoticeTest : public DriverFixture {
 protected:
  void TearDown() override {
    engine::PrefStore::Get().SimulateDiskFull(false);
    DriverFixture::TearDown();
  }
};

TEST_F(SaveNoticeTest, ShowsWhileProgressIsNotSavedAndGoesOnceItIs) {
  nlohmann::json d = Dump();
  EXPECT_EQ(d["save"]["saving"], true);
  EXPECT_EQ(d["objects"]["SaveNotice.noticeObj"], false);

  engine::PrefStore::Get().SimulateDiskFull(true);
  // The write lands in the journal; the worker then finds the disk full.
  Run("pref-set COIN_KEY 4");
  engine::PrefStore::Get().Settle();
  Run("frames 2");
  d = Dump();
  EXPECT_EQ(d["save"]["saving"], false);
  EXPECT_EQ(d["save"]["problem"], "the disk is full");
  EXPECT_EQ(d["objects"]["SaveNotice.noticeObj"], true);
  EXPECT_EQ(d["texts"]["SaveNotice.noticeText"], "Progress can't be saved: the disk is full");
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 4);

  // Room again: the notice keeps trying (a few times a second of real time),
  // and the held coins are saved without another write.
  engine::PrefStore::Get().SimulateDiskFull(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  Run("frames 2");
  d = Dump();
  EXPECT_EQ(d["save"]["saving"], true);
  EXPECT_EQ(d["save"]["valuesLost"], false);
  EXPECT_EQ(d["objects"]["SaveNotice.noticeObj"], false);
  engine::PrefStore::Get().Close();
  engine::PrefStore::Get().SetDirectory(prefsDir);
  EXPECT_EQ(engine::PrefStore::Get().GetInt("COIN_KEY", 0), 4);
}

// The game reading its script from a pipe, as a player's shell would feed it.
int RunGame(const std::string& args, const std::string& script, std::string& output) {
  const ProgramRun run = RunCommand("printf '" + script + "' | " + SKYDART_BINARY + " " + args + " 2>&1");
  output += run.out;
  return run.status;
}

TEST(SaveNoticeQuit, ExitsNonZeroWhenProgressWasLost) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("skydart-lost-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  // A file where the save folder's parent should be: nothing can be saved.
  std::ofstream(root / "parent") << "";
  std::string output;
  EXPECT_EQ(RunGame("--headless --prefs-dir " + (root / "parent" / "saves").string(), "pref-set COIN_KEY 9\\nquit\\n",
                    output),
            3)
      << output;
  EXPECT_NE(output.find("progress could not be saved"), std::string::npos) << output;

  output.clear();
  EXPECT_EQ(RunGame("--headless --prefs-dir " + (root / "saves").string(), "pref-set COIN_KEY 9\\nquit\\n", output), 0)
      << output;
  std::filesystem::remove_all(root);
}

}  // namespace
