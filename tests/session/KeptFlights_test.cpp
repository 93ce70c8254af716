// The best flight of each mode is kept in the save folder's "flights"
// folder, which is the player's alone like the save folder itself.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/DriverFixture.h"

namespace {

class KeptFlightsTest : public DriverFixture {
 protected:
  // A free flight, left alone until the rockets end it.
  void FlyToResult() {
    Run("mode None\npress OnPlayBtnClicked");
    for (int i = 0; i < 600 && !Dump()["screens"]["result"].get<bool>(); ++i) Run("advance 0.5");
    ASSERT_TRUE(Dump()["screens"]["result"].get<bool>());
    Run("press OnHomeBtnClicked\nframes 2");
  }
  static unsigned Mode(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
};

TEST_F(KeptFlightsTest, TheFlightsFolderIsMadePrivateAndOneLeftOpenIsClosedUp) {
  const auto folder = prefsDir / "flights";
  FlyToResult();
  EXPECT_EQ(Mode(folder), 0700u) << "a new folder";
  EXPECT_EQ(Mode(folder / "best-None.skyflight"), 0600u);

  // As an earlier version left it: the next flight kept or not closes it.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  FlyToResult();
  EXPECT_EQ(Mode(folder), 0700u) << "an existing folder";
}

// A second copy of the game (the folder's lock held by another) writes
// nothing into the folder it does not own, not even its best flight.
TEST_F(KeptFlightsTest, ASecondCopyKeepsNoFlightInTheFolder) {
  auto& store = engine::PrefStore::Get();
  store.Close();
  const int other = ::open((prefsDir / engine::PrefStore::LockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  store.SetDirectory(prefsDir);
  ASSERT_TRUE(store.Status().guest);
  FlyToResult();
  EXPECT_FALSE(std::filesystem::exists(prefsDir / "flights" / "best-None.skyflight"));
  ::close(other);
}

}  // namespace
