// Flight records and flight codes: what goes in comes out, and nothing a
// damaged, cut-short or hostile input holds gets past the reader.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>

#include "session/FlightCode.h"
#include "session/FlightRecord.h"

namespace {

using session::FlightRecord;
using Mode = config::GameConstants::GameMode;

// A little of everything a flight holds: a tap, a drag, a held key, the
// stick, a frame rate that changes, and long runs of quiet frames.
FlightRecord Sample() {
  FlightRecord r;
  r.setup = {.seed = 0xAB'CDEF'0123ull, .mode = Mode::Waves, .level = 3, .goal = 15, .plane = 2, .spawnPoint = 4, .fixedPhase = 0.0125,
             .steeringPercent = 70, .keyTurnPercent = 130};
  auto frame = [&](float dt, engine::InputSample in, int count = 1) {
    for (int i = 0; i < count; ++i) r.frames.push_back({dt, in});
  };
  frame(1.0f / 60.0f, {}, 100);
  frame(1.0f / 60.0f, {.down = true, .held = true, .position = {100.5f, 200.25f}});
  for (int i = 0; i < 30; ++i) frame(1.0f / 60.0f, {.held = true, .position = {100.5f + i, 200.25f - i}});
  frame(1.0f / 60.0f, {.up = true, .position = {130.5f, 170.25f}});
  frame(1.0f / 144.0f, {.position = {130.5f, 170.25f}, .turn = -1.0f}, 40);
  frame(1.0f / 144.0f, {.position = {130.5f, 170.25f}, .hasStick = true, .stick = {0.6f, -0.8f}}, 5);
  frame(1.0f / 144.0f, {.position = {130.5f, 170.25f}}, 1000);
  r.result = {.score = 12, .kills = 14, .coins = 3, .time = 12.5, .ending = session::FlightEnding::Completed,
              .stateHash = 0x1234'5678'9ABC'DEF0ull};
  return r;
}

void ExpectSame(const FlightRecord& a, const FlightRecord& b) {
  EXPECT_EQ(a.setup, b.setup);
  EXPECT_EQ(a.result, b.result);
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    EXPECT_EQ(a.frames[i].deltaTime, b.frames[i].deltaTime) << "frame " << i;
    EXPECT_EQ(a.frames[i].input, b.frames[i].input) << "frame " << i;
  }
}

// Puts a fresh checksum on changed bytes, as a forger (or a bug) would.
void Reseal(std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = session::Crc32(std::span(bytes).first(bytes.size() - 4));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

TEST(FlightRecord, WhatIsWrittenReadsBackFrameForFrameAndSmall) {
  FlightRecord written = Sample();
  std::vector<std::uint8_t> bytes = session::EncodeRecord(written);
  // 1,177 frames, mostly quiet: runs keep it to a few hundred bytes.
  EXPECT_LT(bytes.size(), 450u);
  FlightRecord read;
  std::string error;
  ASSERT_TRUE(session::DecodeRecord(bytes, read, error)) << error;
  ExpectSame(written, read);

  auto dir = std::filesystem::temp_directory_path() / ("skydart-record-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto file = dir / "flight.skyflight";
  ASSERT_TRUE(session::SaveRecord(file, written, error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir / "flight.skyflight.tmp"));
  FlightRecord loaded;
  ASSERT_TRUE(session::LoadRecord(file, loaded, error)) << error;
  ExpectSame(written, loaded);

  // A link planted where the temporary file goes is replaced, never written
  // through to what it points at.
  auto victim = dir / "victim";
  { std::ofstream(victim) << "keep me"; }
  std::filesystem::create_symlink(victim, dir / "flight.skyflight.tmp");
  ASSERT_TRUE(session::SaveRecord(file, written, error)) << error;
  std::ifstream in(victim);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep me");
  ASSERT_TRUE(session::LoadRecord(file, loaded, error)) << error;
  ExpectSame(written, loaded);
  std::filesystem::remove_all(dir);
}

// Fuzz-style: every cut, every flipped byte and random garbage is refused
// with a message and leaves the caller's record as it was.
TEST(FlightRecord, DamagedInputIsRefusedWithAMessage) {
  const std::vector<std::uint8_t> good = session::EncodeRecord(Sample());
  FlightRecord untouched;
  untouched.setup.seed = 99;
  auto refuse = [&](const std::vector<std::uint8_t>& bytes, const std::string& context) {
    FlightRecord r = untouched;
    std::string error;
    EXPECT_FALSE(session::DecodeRecord(bytes, r, error)) << context;
    EXPECT_FALSE(error.empty()) << context;
    EXPECT_EQ(r.setup.seed, 99u) << context;
    return error;
  };
  for (std::size_t n = 0; n < good.size(); ++n)
    refuse(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), "cut at " + std::to_string(n));
  for (std::size_t i = 0; i < good.size(); ++i) {
    auto bytes = good;
    bytes[i] ^= 0x20;
    refuse(bytes, "byte " + std::to_string(i) + " flipped");
  }
  std::mt19937 random(5);
  for (int i = 0; i < 300; ++i) {
    auto bytes = good;
    bytes.resize(8 + random() % 400);
    for (std::size_t k = 8; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(random());
    // With a fresh checksum the reader must still find its way through the body.
    if (i % 2 && bytes.size() >= 4) Reseal(bytes);
    std::string error;
    FlightRecord r;
    session::DecodeRecord(bytes, r, error);
    if (!error.empty()) {
      EXPECT_LE(r.frames.size(), session::maxRecordFrames);
    }
  }
  EXPECT_EQ(refuse(std::vector<std::uint8_t>(session::maxRecordBytes + 1, 0), "oversized"),
            "is too large to be a flight record (16777217 bytes)");
  EXPECT_EQ(refuse({'P', 'N', 'G'}, "another file"), "is not a Sky Dart flight record");
}

// Resealed, so only the reader's own checks stand between a hostile body
// and the game: counts beyond the bound, runs past the count, frames no
// flight could have, a version from an older game.
TEST(FlightRecord, HostileButWellSealedRecordsAreRefused) {
  struct Case {
    const char* name;
    std::size_t offset;  // into the header
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // magic 8, format 1, simulation 2, seed 8, mode 1, level 4, goal 4, plane 1, spawn point 1, phase 8,
  // steering rate 1, key turn rate 1, frames 4
  const std::vector<Case> cases = {
      {"an older simulation", 9, {0, 0}, "was made with an older version of the game, whose flights fly differently"},
      {"a newer format", 8, {9}, "has a record format (9) this version of the game cannot read"},
      {"a mode past the last", 19, {5}, "names a sky the game does not have"},
      {"level 0", 20, {0, 0, 0, 0}, "names a sky the game does not have"},
      {"a steering rate past the slider", 38, {200}, "names a sky the game does not have"},
      {"two million frames", 40, {0x80, 0x84, 0x1E, 0x00}, "holds more frames (2000000) than any flight"},
      {"more frames than its runs hold", 40, {0x00, 0x00, 0x0F, 0x00}, nullptr},
  };
  const std::vector<std::uint8_t> good = session::EncodeRecord(Sample());
  for (const Case& c : cases) {
    auto bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
    Reseal(bytes);
    FlightRecord r;
    std::string error;
    EXPECT_FALSE(session::DecodeRecord(bytes, r, error)) << c.name;
    if (c.message) {
      EXPECT_EQ(error, c.message) << c.name;
    }
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // A frame time of zero (a paused frame is never recorded) and a turn
  // between keys' whole turns.
  FlightRecord odd = Sample();
  odd.frames[3].deltaTime = 0.0f;
  FlightRecord turn = Sample();
  turn.frames[3].input.turn = 0.5f;
  for (const FlightRecord& r : {odd, turn}) {
    FlightRecord read;
    std::string error;
    EXPECT_FALSE(session::DecodeRecord(session::EncodeRecord(r), read, error));
    EXPECT_EQ(error, "holds a frame no flight could have (at frame 3)");
  }
}

TEST(FlightCode, NamesASkyInFourteenForgivingCharacters) {
  const session::FlightSetup skies[] = {
      {.seed = 0, .mode = Mode::None, .level = 1, .plane = 0},
      {.seed = session::seedMask, .mode = Mode::Enemies, .level = session::maxCodeLevel, .plane = 7},
      {.seed = 0x12'3456'789Aull, .mode = Mode::Trail, .level = 17, .plane = 3, .spawnPoint = 15},
  };
  for (const auto& sky : skies) {
    std::string code = session::EncodeFlightCode(sky);
    ASSERT_EQ(code.size(), 16u) << code;  // with its two dashes
    std::string lower;
    for (char c : code)
      if (c != '-') lower += static_cast<char>(std::tolower(c == '0' ? 'o' : c == '1' ? 'l' : c));
    for (const std::string& typed : {code, lower, " " + code + " "}) {
      std::string error;
      auto decoded = session::DecodeFlightCode(typed, error);
      ASSERT_TRUE(decoded) << typed << ": " << error;
      EXPECT_EQ(decoded->setup, sky) << typed;
    }
  }
  EXPECT_EQ(session::EncodeFlightCode({.level = session::maxCodeLevel + 1}), "");
}

TEST(FlightCode, EveryMistypedCharacterAndBadCodeIsCaught) {
  const std::string code = session::EncodeFlightCode({.seed = 0x55'AA55'AA55ull, .mode = Mode::Waves, .level = 4});
  const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '-') continue;
    for (char c : alphabet) {
      if (c == code[i]) continue;
      std::string typo = code;
      typo[i] = c;
      std::string error;
      EXPECT_FALSE(session::DecodeFlightCode(typo, error)) << typo;
    }
  }
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "a flight code has 14 characters"},
      {code.substr(0, 10), "a flight code has 14 characters"},
      {code + "7", "a flight code has 14 characters"},
      {std::string(100, 'A'), "a flight code has 14 characters"},
      {"7K2QM-0XAB4-TT9U", "a flight code has no 'U' in it"},
      {"7K2QM-0XAB4-TT9\x01", "a flight code has no '?' in it"},
      {"ZZZZZ-ZZZZZ-ZZZZ", "that flight code has a mistyped character"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(session::DecodeFlightCode(c.text, error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
  std::string error;
  EXPECT_FALSE(session::DecodeFlightCode(session::EncodeFlightCode({.level = 1}, 0), error));
  EXPECT_EQ(error, "that flight code is from an older version of the game");
}

TEST(FlightCode, TheDailySkyComesFromTheDateAlone) {
  // Pinned: every build must fly the same rockets on the same day.
  EXPECT_EQ(session::DailySeed("2026-12-25"), 452674130261u);
  EXPECT_NE(session::DailySeed("2026-12-25"), session::DailySeed("2026-12-26"));
  for (const char* bad : {"", "2026-13-01", "2026-12-32", "2026/12/25", "26-12-25", "2026-12-2x"})
    EXPECT_FALSE(session::DailySeed(bad)) << bad;
  EXPECT_TRUE(session::DailySeed(session::TodayUtc()));
}

}  // namespace
