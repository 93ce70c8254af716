// The skydart program as a user meets it: flags, scripts, broken assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Gives a test a fresh, empty directory. The process id keeps test processes that run at once
// apart, and clearing the path first means files left by an earlier run under the same id cannot
// leak in. The caller removes the directory, so a test that stops at a failed ASSERT leaves it
// behind.
fs::path TempDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("skydart-cli-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Each row is a separate run of the program, checked for both its exit status and a piece of its
// output. Status 2 marks a bad flag or script line. The last row expects success, and its empty
// message is found in any output, so there only the status counts.
TEST(CommandLine, BadFlagsAndBadScriptLinesStopWithAClearMessage) {
  struct Case {
    std::string args;
    std::string input;
    int status;
    std::string message;
  };
  fs::path prefs = TempDir("flags");
  std::string headless = "--headless --prefs-dir " + prefs.string();
  const Case cases[] = {
      {"--fly", "", 2, "--fly needs a value"},
      {"--fps zero", "", 2, "--fps takes a whole number"},
      {"--seed", "", 2, "--seed needs a value"},
      {headless, "frames 2\nadvance soon\n", 2, "script line 2: advance takes a number of seconds"},
      {headless, "frames 1\nfly away\n", 2, "script line 2: fly takes a flight code: a flight code has 14 characters"},
      {headless, "press OnNothingClicked\n", 2, "script line 1: no active button is bound to OnNothingClicked"},
      {headless, "pref-set COIN_KEY lots\n", 2, "pref-set value must be a 32-bit integer"},
      // Numbers a line cannot mean: no frames at all used to run, with status 0.
      {headless, "advance nan\n", 2, "script line 1: advance takes a number of seconds"},
      {headless, "frames 1\nadvance inf\n", 2, "script line 2: advance takes a number of seconds"},
      {headless, "advance 1e300\n", 2, "script line 1: advance takes a number of seconds"},
      {headless, "advance 4e7\n", 2, "script line 1: advance takes a number of seconds"},
      {headless, "frames 2147483648\n", 2, "script line 1: frames takes a whole number"},
      {headless, "press OnPlayBtnClicked 2147483648\n", 2, "there are only 1 active buttons bound to OnPlayBtnClicked"},
      {headless, "screenshot \"\"\n", 2, "script line 1: screenshot takes a file name"},
      {headless, "# a comment\n\nframes 1\nquit\nfly\n", 0, ""},
  };
  for (const auto& c : cases) {
    fs::path script = prefs / "script.txt";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the program opens it. Opening it also truncates what the previous row wrote.
    std::ofstream(script) << c.input;
    ProgramRun r = RunSkydart(c.args + (c.input.empty() ? "" : " --script " + script.string()));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  fs::remove_all(prefs);
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_NE(RunSkydart("--help").out.find("--prefs-dir DIR"), std::string::npos);
  ProgramRun v = RunSkydart("--version");
  EXPECT_EQ(v.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(v.out.rfind("skydart ", 0), 0u);
}

TEST(CommandLine, AMissingOrBrokenConfigurationStopsWithOneClearMessage) {
  fs::path store = TempDir("store");
  fs::path prefs = TempDir("prefs");
  // With no script given, input comes from /dev/null, so a run that did start could not sit
  // waiting on the terminal.
  std::string args = "--headless --prefs-dir " + prefs.string() + " < /dev/null";
  // The store directory is still empty here, so the game finds no GameData at all. This failure
  // ends with status 1, apart from the 2 of a bad command line.
  ProgramRun missing = RunSkydart(args, "SKYDART_ASSETS=" + store.string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("GameData is missing"), std::string::npos) << missing.out;
  EXPECT_NE(missing.out.find("no planes in planeData"), std::string::npos) << missing.out;

  // An asset that does not say what it is was passed over whole: the message
  // names that, not the planes it seemed to lack.
  const std::pair<const char*, const char*> unnamed[] = {
      {"{\"planeData\": [{\"name\": \"A\"}]}", "has no \"$type\": \"GameData\" entry"},
      {"{\"$type\": \"GameDat\", \"planeData\": []}", "says \"$type\": \"GameDat\" where \"GameData\" belongs"},
      {"[1, 2]", "is not a JSON object"},
  };
  // Each text replaces GameData.json in the same store, so every run sees just one kind of damage.
  for (const auto& [text, message] : unnamed) {
    std::ofstream(store / "GameData.json") << text;
    ProgramRun r = RunSkydart(args, "SKYDART_ASSETS=" + store.string());
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_NE(r.out.find(message), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(r.out.find("has no planes"), std::string::npos) << text << "\n" << r.out;
  }

  // The stray comma stands on the third line of the text, which is the line number the message has
  // to give.
  std::ofstream(store / "GameData.json") << "{\n  \"$type\": \"GameData\",\n  \"planeData\": [,]\n}\n";
  ProgramRun broken = RunSkydart(args, "SKYDART_ASSETS=" + store.string());
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("GameData.json:3:"), std::string::npos) << broken.out;
  // One preference folder served all five failed starts, so a file written by any of them would
  // show here.
  EXPECT_TRUE(fs::is_empty(prefs)) << "nothing is written when the game cannot start";
  fs::remove_all(store);
  fs::remove_all(prefs);
}

// The drag goes from (500, 400) in steps of 10 left and 15 down to (310, 685), half a second
// apart. With the waits before and after, the script covers 1 + 20 * 0.5 + 5 = 16 seconds of play.
TEST(CommandLine, TheSameSeedAndScriptReplayTheSameGame) {
  std::string script = "press OnPlayBtnClicked\nadvance 1\npointer down 500 400\n";
  for (int i = 0; i < 20; ++i) script += "pointer move " + std::to_string(500 - i * 10) + " " + std::to_string(400 + i * 15) + "\nadvance 0.5\n";
  script += "pointer up\nadvance 5\ndump\n";
  std::string last[2];
  for (int run = 0; run < 2; ++run) {
    // Each run gets its own empty store; with a shared one, whatever the first game saved could
    // change the second.
    fs::path prefs = TempDir("replay" + std::to_string(run));
    std::ofstream(prefs / "script.txt") << script;
    ProgramRun r = RunSkydart("--headless --seed 42 --prefs-dir " + prefs.string() + " --script " + (prefs / "script.txt").string());
    ASSERT_EQ(r.status, 0) << r.out;
    last[run] = r.out;
    fs::remove_all(prefs);
  }
  EXPECT_EQ(last[0], last[1]);
}

// A hand-edited selection outside its catalogue used to stop the game before
// its first screen (the plane) or abort every Play (the background, the
// trail colour). It reads as the first entry, with one warning and a copy
// of the save kept aside.
TEST(CommandLine, AStoredSelectionOutsideTheCatalogueStillPlays) {
  for (const char* key : {"SELECTED_PLANE_KEY", "SELECTED_BG_KEY", "SELECTED_PARTICLE_KEY"}) {
    fs::path prefs = TempDir(std::string("selection-") + key);
    std::string headless = "--headless --prefs-dir " + prefs.string() + " --script " + (prefs / "script.txt").string();
    // The first run only stores the bad value. The second uses the same folder, so it starts with
    // 99 already in its save, as after a hand edit.
    std::ofstream(prefs / "script.txt") << "pref-set " << key << " 99\n";
    ASSERT_EQ(RunSkydart(headless).status, 0) << key;
    std::ofstream(prefs / "script.txt") << "press OnPlayBtnClicked\nadvance 1\ndump\n";
    ProgramRun r = RunSkydart(headless);
    EXPECT_EQ(r.status, 0) << key << "\n" << r.out;
    EXPECT_NE(r.out.find("\"isRotate\":true"), std::string::npos) << key << ": the session is under way\n" << r.out;
    EXPECT_NE(r.out.find(std::string(key) + " holds 99, which is not one of the"), std::string::npos)
        << key << "\n" << r.out;
    bool kept = false;
    // The script lies in this folder too, so the copy is recognised by the mark in its name, not
    // by a count of files.
    for (const auto& entry : fs::directory_iterator(prefs))
      kept = kept || entry.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_TRUE(kept) << key << ": a copy of the save is kept aside";
    fs::remove_all(prefs);
  }
}

}  // namespace
