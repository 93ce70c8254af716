/*
 * Moves progress out of the store with ProgressFile::Export and back in with Import, checking
 * values, messages, file modes and leftover files. An import replaces the whole store, but first
 * sets the old progress aside as a ".before-import-" file that can itself be imported. A file that
 * fails a check is refused before the store is touched or such a copy is made. Most of the bad
 * files are signed again after the change, so that the intended check refuses them and not the
 * checksum.
 */
#include "config/ProgressFile.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/PrefsKey.h"
#include "engine/Identity.h"
#include "engine/fixtures/StoreDir.h"
#include "config/ProgressDocs.h"

namespace {

namespace fs = std::filesystem;
using config::PrefsKey;
using config::ProgressFile;
using engine::PrefStore;
using json = nlohmann::json;
using prefs_test::StoreDir;
using progress_test::Read;
using progress_test::Signed;
using progress_test::Write;

// Uses the error_code form of the iterator, so a folder that does not exist gives an empty list
// instead of an exception. The order of the result is not defined.
std::vector<fs::path> CopiesIn(const fs::path& folder) {
  std::vector<fs::path> copies;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().filename().string().find(".before-import-") != std::string::npos) copies.push_back(entry.path());
  return copies;
}

class ProgressFileTest : public testing::Test {
 protected:
  StoreDir dir;
  // Built from dir, so it must stay declared after it. It lies outside dir.saves, where the tests
  // look for copies.
  fs::path file = dir.root / "progress.json";
};

TEST_F(ProgressFileTest, RoundTripRestoresEveryValueAndKeepsTheReplacedProgress) {
  PrefsKey::SetCoins(120);
  PrefsKey::SetString("[true,false,true]", PrefsKey::LOCKED_PLANE_KEY);
  // A quote mark and non-ASCII letters have to survive JSON escaping and the UTF-8 round trip.
  PrefsKey::SetString("quote \" and ünïcode", PrefsKey::KEY_BINDINGS_KEY);
  const auto saved = ProgressFile::Export(file);
  ASSERT_TRUE(saved.ok) << saved.message;
  EXPECT_NE(saved.message.find(file.string()), std::string::npos) << "says where";
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Progress is readable and writable by its owner alone. The copy made by an import is held to
  // the same mode further down.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(file.string() + ".part"));

  // Played on: coins spent, a key the file never had.
  PrefsKey::SetCoins(5);
  PrefsKey::SetInt(3, PrefsKey::BEST_SCORE);
  const auto imported = ProgressFile::Import(file);
  ASSERT_TRUE(imported.ok) << imported.message;
  // Counts what the file held: coins, plane locks and key bindings. The best score was set after
  // the export and is not among them.
  EXPECT_EQ(imported.values, 3);

  dir.Relaunch();
  EXPECT_EQ(PrefsKey::GetCoins(), 120);
  EXPECT_EQ(PrefsKey::GetString(PrefsKey::LOCKED_PLANE_KEY, ""), "[true,false,true]");
  EXPECT_EQ(PrefsKey::GetString(PrefsKey::KEY_BINDINGS_KEY, ""), "quote \" and ünïcode");
  EXPECT_FALSE(PrefStore::Get().HasKey(PrefsKey::BEST_SCORE)) << "the file's progress replaces, not merges";

  // The progress it replaced is kept beside the saves, and importing that
  // copy puts it back.
  const auto copies = CopiesIn(dir.saves);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(imported.copy, copies[0]);
  ASSERT_EQ(::stat(copies[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(ProgressFile::Import(copies[0]).ok);
  EXPECT_EQ(PrefsKey::GetCoins(), 5);
  EXPECT_EQ(PrefsKey::GetInt(PrefsKey::BEST_SCORE), 3);
}

TEST_F(ProgressFileTest, RefusesABadFileWholeAndChangesNothing) {
  PrefsKey::SetCoins(40);
  PrefsKey::SetString("[true,false]", PrefsKey::LOCKED_BG_KEY);
  ASSERT_TRUE(ProgressFile::Export(file).ok);
  const json good = json::parse(Read(file));
  // Changes a fresh copy of the good document and signs the result, so each case differs from a
  // valid file in one respect.
  auto with = [&](auto change) {
    json doc = good;
    change(doc);
    return Signed(doc);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  };
  // Entry 0 of values is the coin number and entry 1 the lock text. The first two cases skip the
  // new signature on purpose, since the checksum is what they test. The oversized text is sound
  // JSON behind a run of spaces, leaving its size as the fault, and 1LL << 40 is 1099511627776,
  // too large for an int.
  const Case cases[] = {
      {"damaged checksum",
       [&] {
         json doc = good;
         doc["values"][0]["value"] = 99999;
         return doc.dump();
       }(),
       "checksum does not match"},
      {"no checksum",
       [&] {
         json doc = good;
         doc.erase("checksum");
         return doc.dump();
       }(),
       "no checksum"},
      {"another game", with([](json& d) { d["game"] = "org.example.OtherGame"; }), "another game"},
      {"newer format", with([](json& d) { d["format"] = ProgressFile::formatVersion + 1; }), "newer version"},
      {"oversized", std::string(ProgressFile::maxBytes + 1, ' ') + good.dump(), "too large"},
      {"an int as text", with([](json& d) { d["values"][0]["value"] = "40"; }), "whole number"},
      {"an int out of range", with([](json& d) { d["values"][0]["value"] = 1LL << 40; }), "whole number"},
      {"text as a number", with([](json& d) { d["values"][1]["value"] = 7; }), "should be text"},
      {"unknown type", with([](json& d) { d["values"][0]["type"] = "float"; }), "unknown type"},
      {"a key twice", with([](json& d) { d["values"].push_back(d["values"][0]); }), "appears twice"},
      {"not json", "{\"format\": 1, \"game\"", "not a saved progress file"},
      {"truncated", good.dump().substr(0, 60), "not a saved progress file"},
  };
  const auto before = PrefStore::Get().All();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(file, c.text);
    const auto result = ProgressFile::Import(file);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(c.why), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("Nothing was changed"), std::string::npos) << result.message;
    // Checked after every case, so a change made by one bad file is pinned to that file.
    EXPECT_EQ(PrefStore::Get().All().size(), before.size());
    EXPECT_EQ(PrefsKey::GetCoins(), 40);
    EXPECT_TRUE(CopiesIn(dir.saves).empty());
  }
  const auto missing = ProgressFile::Import(dir.root / "nowhere.json");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("there is no file"), std::string::npos) << missing.message;
  EXPECT_FALSE(ProgressFile::Import(dir.root).ok) << "a folder is not a file";
}

TEST_F(ProgressFileTest, ExportMakesTheSaveFolderOfAFreshInstallButNoOtherFolder) {
  ASSERT_FALSE(fs::exists(dir.saves));
  // The save folder is the exception: Export creates it, while the next test shows that another
  // missing folder makes it fail.
  EXPECT_TRUE(ProgressFile::Export(dir.saves / ProgressFile::FileName).ok);
}

TEST_F(ProgressFileTest, ExportIntoAFolderThatCannotBeWrittenSaysSoAndLeavesTheOldFile) {
  PrefsKey::SetCoins(1);
  ASSERT_TRUE(ProgressFile::Export(file).ok);
  const std::string old = Read(file);
  // Makes the store differ from the old file, so an export that wrongly wrote there would show in
  // the comparison.
  PrefsKey::SetCoins(2);
  const auto result = ProgressFile::Export(dir.root / "missing-folder" / "progress.json");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("Could not save"), std::string::npos) << result.message;
  EXPECT_EQ(Read(file), old);
}

}  // namespace
