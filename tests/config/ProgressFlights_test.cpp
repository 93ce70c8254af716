// The kept flights travel in the progress file: an import makes them the
// file's, an older file without them still imports and leaves them be, and
// a file whose flights could write outside their folder is refused whole.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/PrefsKey.h"
#include "config/ProgressFile.h"
#include "engine/fixtures/StoreDir.h"
#include "config/ProgressDocs.h"

namespace {

namespace fs = std::filesystem;
using config::PrefsKey;
using config::ProgressFile;
using json = nlohmann::json;
using prefs_test::StoreDir;
using progress_test::Read;
using progress_test::Signed;
using progress_test::Write;

class ProgressFlightsTest : public testing::Test {
 protected:
  StoreDir dir;
  fs::path file = dir.root / "progress.json";
  fs::path flights = dir.saves / "flights";

  // The kept flights by name, with their bytes (set-aside files too, so a
  // stray one shows).
  std::map<std::string, std::string> Kept() const {
    std::map<std::string, std::string> kept;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(flights, ec))
      kept[entry.path().filename().string()] = Read(entry.path());
    return kept;
  }
};

TEST_F(ProgressFlightsTest, ImportMakesTheKeptFlightsTheFilesAndItsCopyPutsThemBack) {
  // Every byte value, and lengths that need each kind of base64 padding.
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  const std::map<std::string, std::string> exported = {
      {"best-None.skyflight", binary}, {"daily-2026-12-25.skyflight", "ab"}, {"best-Trail.skyflight", "abcd"}};
  PrefsKey::SetCoins(70);
  for (const auto& [name, bytes] : exported) Write(flights / name, bytes);
  Write(flights / "best-Waves.skyflight.old", "set aside, not kept");
  const auto saved = ProgressFile::Export(file);
  ASSERT_TRUE(saved.ok) << saved.message;
  EXPECT_EQ(saved.flights, 3) << "only the kept flights";
  fs::remove(flights / "best-Waves.skyflight.old");

  // Played on: one flight beaten, one new, one gone.
  Write(flights / "best-None.skyflight", "a better flight");
  Write(flights / "best-Counter.skyflight", "a new one");
  fs::remove(flights / "best-Trail.skyflight");
  const auto before = Kept();
  PrefsKey::SetCoins(9);

  const auto imported = ProgressFile::Import(file);
  ASSERT_TRUE(imported.ok) << imported.message;
  EXPECT_EQ(imported.flights, 3);
  EXPECT_EQ(Kept(), exported) << "the file's flights, and nothing left of the import's own";
  EXPECT_EQ(PrefsKey::GetCoins(), 70);

  ASSERT_TRUE(ProgressFile::Import(imported.copy).ok);
  EXPECT_EQ(Kept(), before);
  EXPECT_EQ(PrefsKey::GetCoins(), 9);
}

TEST_F(ProgressFlightsTest, AnOlderFileWithoutFlightsImportsAndLeavesThemBe) {
  PrefsKey::SetCoins(3);
  Write(flights / "best-None.skyflight", "kept");
  const json older = {{"format", 1},
                      {"game", json::parse(Read((ProgressFile::Export(file), file)))["game"]},
                      {"values", {{{"key", "COIN_KEY"}, {"type", "int"}, {"value", 250}}}}};
  Write(file, Signed(older));
  const auto imported = ProgressFile::Import(file);
  ASSERT_TRUE(imported.ok) << imported.message;
  EXPECT_EQ(PrefsKey::GetCoins(), 250);
  EXPECT_EQ(Kept(), (std::map<std::string, std::string>{{"best-None.skyflight", "kept"}}));
}

TEST_F(ProgressFlightsTest, RefusesAFileWhoseFlightsAreNotTheGamesAndChangesNothing) {
  PrefsKey::SetCoins(40);
  Write(flights / "best-None.skyflight", "mine");
  ASSERT_TRUE(ProgressFile::Export(file).ok);
  const json good = json::parse(Read(file));
  auto with = [&](auto change) {
    json doc = good;
    change(doc);
    return Signed(doc);
  };
  auto flight = [](std::string name, std::string data) { return json{{"name", name}, {"data", data}}; };
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"a path up", with([&](json& d) { d["flights"] = {flight("../../evil.skyflight", "YWI=")}; }), "name"},
      {"a folder", with([&](json& d) { d["flights"] = {flight("x/best.skyflight", "YWI=")}; }), "name"},
      {"another kind of file", with([&](json& d) { d["flights"] = {flight("prefs.sqlite3", "YWI=")}; }), "name"},
      {"hidden", with([&](json& d) { d["flights"] = {flight(".skyflight.skyflight", "YWI=")}; }), "name"},
      {"twice", with([&](json& d) { d["flights"] = {flight("a.skyflight", ""), flight("a.skyflight", "")}; }),
       "twice"},
      {"not base64", with([&](json& d) { d["flights"] = {flight("a.skyflight", "YW=I")}; }), "not well formed"},
      {"cut base64", with([&](json& d) { d["flights"] = {flight("a.skyflight", "YWJ")}; }), "not well formed"},
      {"no list", with([](json& d) { d.erase("flights"); }), "no list of flights"},
      {"data not text", with([&](json& d) { d["flights"] = {{{"name", "a.skyflight"}, {"data", 7}}}; }),
       "a name and its data"},
  };
  for (const auto& c : cases) {
    Write(file, c.text);
    const auto result = ProgressFile::Import(file);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << c.name << ": " << result.message;
  }
  EXPECT_EQ(Kept(), (std::map<std::string, std::string>{{"best-None.skyflight", "mine"}}));
  EXPECT_FALSE(fs::exists(dir.root / "evil.skyflight"));
  EXPECT_EQ(PrefsKey::GetCoins(), 40);
}

// A second copy of the game (another holds the save folder's lock) saves
// nothing and keeps no flights: an import there would drop the file's values
// when the first copy quits, and would write the file's flights over (and
// delete) the ones the first copy keeps. It is refused, and the folder is
// left as it was.
TEST_F(ProgressFlightsTest, ASecondCopyRefusesAnImportAndWritesNothingIntoTheFolder) {
  PrefsKey::SetCoins(5);
  Write(flights / "best-None.skyflight", "the first copy's");
  ASSERT_TRUE(ProgressFile::Export(file).ok);
  Write(flights / "best-None.skyflight", "beaten since");
  Write(flights / "best-Trail.skyflight", "new since");
  auto& store = engine::PrefStore::Get();
  store.Close();
  const int other = ::open((dir.saves / engine::PrefStore::LockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  store.SetDirectory(dir.saves);
  ASSERT_TRUE(store.Status().guest);
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(dir.saves)) before.insert(entry.path().filename().string());

  const auto imported = ProgressFile::Import(file);
  EXPECT_FALSE(imported.ok);
  EXPECT_NE(imported.message.find("another copy of the game is using this save"), std::string::npos)
      << imported.message;
  EXPECT_EQ(Kept(), (std::map<std::string, std::string>{{"best-None.skyflight", "beaten since"},
                                                         {"best-Trail.skyflight", "new since"}}));
  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator(dir.saves)) after.insert(entry.path().filename().string());
  EXPECT_EQ(after, before) << "no copy of the progress either";
  EXPECT_EQ(PrefsKey::GetCoins(), 5);
  ::close(other);
}

}  // namespace
