// Flights as values, as a player and a maintainer meet them through the
// skydart program: a flight recorded, saved and verified in a fresh
// process; a claim that was changed, a damaged file; flight codes and the
// daily sky naming the seed a flight flies.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"
#include "session/FlightCode.h"
#include "session/FlightRecord.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Lines of the output that are JSON objects.
std::vector<json> JsonLines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() == '{') lines.push_back(json::parse(line));
  return lines;
}

// A hand that drags circles round the plane, lifting now and then, for
// about 25 seconds of play: the same input whatever the frame rate.
std::string Steering(int fps) {
  std::ostringstream s;
  s << "pointer down 560 640\n";
  float a = 0.0f;
  for (int i = 0; i < 25 * fps; ++i) {
    a += (0.05f * std::sin(static_cast<float>(i) / 50.0f) + 0.012f) * 60.0f / static_cast<float>(fps);
    s << "pointer move " << 360 + 200 * std::cos(a) << " " << 640 - 200 * std::sin(a) << "\nframes 1\n";
    if (i % (6 * fps) == 6 * fps - 1) s << "pointer up\nframes 9\npointer down 360 440\n";
  }
  s << "pointer up\nadvance 40\n";
  return s.str();
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skydart-replay-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  ProgramRun Script(const std::string& lines, const std::string& flags = "--seed 5") {
    return RunScript(dir / "prefs", lines, flags);
  }
  fs::path dir;
};

// Every flight of a process replays in a fresh one to the same result,
// bit for bit: the first, a second after Home in another mode, and one at
// 144 fps. The driver's verify says the same as --verify.
TEST_F(ReplayTest, FlightsRecordedInOneProcessVerifyInAnother) {
  std::string script = "press OnPlayBtnClicked\n" + Steering(60) + "record save " + (dir / "one.skyflight").string() +
                       "\npress OnHomeBtnClicked\nadvance 1\nmode Waves\npress OnPlayBtnClicked\n" + Steering(60) +
                       "record save " + (dir / "two.skyflight").string() + "\nverify " +
                       (dir / "two.skyflight").string() +
                       // A third, steered by the autopilot, after Replay: rockets have met and
                       // blown up in the flights before it.
                       "\nmode None\npress OnReplayBtnClicked\nautopilot on\nadvance 40\nautopilot off\nadvance 30\n"
                       "record save " + (dir / "three.skyflight").string() + "\n";
  ProgramRun flown = Script(script);
  ASSERT_EQ(flown.status, 0) << flown.out;
  auto driverSays = JsonLines(flown.out);
  ASSERT_EQ(driverSays.size(), 1u) << flown.out;
  EXPECT_EQ(driverSays[0]["matches"], true) << flown.out;
  ProgramRun fast = Script("press OnPlayBtnClicked\n" + Steering(144) + "record save " + (dir / "fast.skyflight").string() + "\n",
                       "--seed 9 --fps 144");
  ASSERT_EQ(fast.status, 0) << fast.out;

  // The best free-play flight is kept beside the saves, and verifies too.
  fs::copy_file(dir / "prefs" / "flights" / "best-None.skyflight", dir / "kept.skyflight");
  for (const char* name : {"one", "two", "three", "fast", "kept"}) {
    ProgramRun verified = RunSkydart("--verify " + (dir / (std::string(name) + ".skyflight")).string());
    EXPECT_EQ(verified.status, 0) << name << ": " << verified.out;
    auto lines = JsonLines(verified.out);
    ASSERT_EQ(lines.size(), 1u) << verified.out;
    EXPECT_EQ(lines[0]["matches"], true) << name;
    EXPECT_EQ(lines[0]["claimed"], lines[0]["verified"]) << name;
    EXPECT_GT(lines[0]["claimed"]["time"].get<double>(), 10.0) << name;
  }
  EXPECT_EQ(JsonLines(RunSkydart("--verify " + (dir / "two.skyflight").string()).out)[0]["mode"], "Waves");
}

// The player's own steering rates travel with the flight: one steered at
// 60 % verifies in a fresh process, whose saves hold the usual rates.
TEST_F(ReplayTest, AFlightSteeredAtThePlayersOwnRatesVerifies) {
  ProgramRun flown = Script("pref-set STEERING_SENSITIVITY_KEY 60\npref-set KEY_TURN_RATE_KEY 140\npress OnPlayBtnClicked\n" +
                        Steering(60) + "record save " + (dir / "rates.skyflight").string() + "\n");
  ASSERT_EQ(flown.status, 0) << flown.out;
  ProgramRun verified = RunSkydart("--verify " + (dir / "rates.skyflight").string());
  EXPECT_EQ(verified.status, 0) << verified.out;
  auto lines = JsonLines(verified.out);
  ASSERT_EQ(lines.size(), 1u) << verified.out;
  EXPECT_EQ(lines[0]["matches"], true) << verified.out;
}

// A record whose claim was changed (and resealed, as a forger would) or
// whose bytes were damaged is not believed: status 1 and a clear answer.
TEST_F(ReplayTest, AChangedClaimOrADamagedFileIsNotBelieved) {
  fs::path file = dir / "flight.skyflight";
  ASSERT_EQ(Script("press OnPlayBtnClicked\n" + Steering(60) + "record save " + file.string() + "\n").status, 0);
  session::FlightRecord record;
  std::string error;
  ASSERT_TRUE(session::LoadRecord(file, record, error)) << error;
  record.result.score += 10;
  ASSERT_TRUE(session::SaveRecord(dir / "forged.skyflight", record, error)) << error;
  ProgramRun forged = RunSkydart("--verify " + (dir / "forged.skyflight").string());
  EXPECT_EQ(forged.status, 1);
  auto lines = JsonLines(forged.out);
  ASSERT_EQ(lines.size(), 1u) << forged.out;
  EXPECT_EQ(lines[0]["matches"], false);
  EXPECT_EQ(lines[0]["verified"]["score"].get<int>() + 10, lines[0]["claimed"]["score"].get<int>());

  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[bytes.size() / 2] ^= 1;
  std::ofstream(dir / "damaged.skyflight", std::ios::binary) << bytes;
  ProgramRun damaged = RunSkydart("--verify " + (dir / "damaged.skyflight").string());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find("is damaged (its checksum does not match)"), std::string::npos) << damaged.out;
  ProgramRun missing = RunSkydart("--verify " + (dir / "none.skyflight").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("cannot be opened"), std::string::npos) << missing.out;
}

// The dump names the flight's seed and code; a code and the daily sky fly
// their own seed in their own mode.
TEST_F(ReplayTest, CodesAndTheDailySkyNameTheSeedAFlightFlies) {
  const session::FlightSetup sky{.seed = 123456789, .mode = config::GameConstants::GameMode::Counter, .level = 1};
  const std::string code = session::EncodeFlightCode(sky);
  ProgramRun run = Script("press OnPlayBtnClicked\nframes 30\ndump\nkey p\nframes 2\npress OnHomeBtnClicked\n"
                      "frames 30\nfly " + code + "\nframes 30\ndump\n" +
                      "key p\nframes 2\npress OnHomeBtnClicked\nframes 30\ndaily 2026-12-25\nframes 30\ndump\n");
  ASSERT_EQ(run.status, 0) << run.out;
  auto dumps = JsonLines(run.out);
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0]["flight"]["seed"], 5) << "--seed names the first flight's seed";
  EXPECT_EQ(dumps[0]["flight"]["code"], session::EncodeFlightCode({.seed = 5}));
  EXPECT_EQ(dumps[1]["flight"]["seed"], 123456789);
  EXPECT_EQ(dumps[1]["flight"]["code"], code);
  EXPECT_EQ(dumps[1]["mode"], "Counter");
  EXPECT_EQ(dumps[2]["flight"]["seed"], *session::DailySeed("2026-12-25"));
  EXPECT_EQ(dumps[2]["mode"], "None");
  EXPECT_TRUE(dumps[2]["flight"]["recording"]);
}

}  // namespace
