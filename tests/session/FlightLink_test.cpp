// A flight sent as a browser link: the record file in base64url, which
// reads back as the same record, for records of every length's remainder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/FlightRecord.h"

namespace {

std::vector<std::uint8_t> FromBase64Url(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '-' ? 62 : c == '_' ? 63 : -1;
  };
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    EXPECT_GE(v, 0) << "not base64url: " << c;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if ((count += 6) >= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
  }
  return bytes;
}

TEST(FlightLinkTest, AFragmentReadsBackAsTheRecordWhateverItsLength) {
  // Frames that change in different ways give files of every length mod 3.
  for (int frames = 0; frames < 6; ++frames) {
    session::FlightRecord record;
    record.setup.seed = 0xABCDEF1234ull;
    record.result.score = 17 + frames;
    for (int i = 0; i < frames; ++i) {
      session::FlightFrame f;
      f.deltaTime = 1.0f / 60.0f;
      f.input.held = i % 2 == 0;
      f.input.position = {static_cast<float>(i * 37), 5.0f};
      record.frames.push_back(f);
    }
    const std::vector<std::uint8_t> file = session::EncodeRecord(record);
    const std::string fragment = session::RecordLinkFragment(record);
    EXPECT_EQ(fragment.size(), (file.size() * 4 + 2) / 3) << "no padding";
    ASSERT_EQ(FromBase64Url(fragment), file);
    session::FlightRecord read;
    std::string error;
    ASSERT_TRUE(session::DecodeRecord(FromBase64Url(fragment), read, error)) << error;
    EXPECT_EQ(read.result, record.result);
    EXPECT_EQ(read.frames.size(), record.frames.size());
  }
}

}  // namespace
