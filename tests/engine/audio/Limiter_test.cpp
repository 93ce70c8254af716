// The mix's limiter on made-up signals: what stays under the ceiling passes
// untouched (only delayed), and nothing, however loud or sudden, leaves it
// above the ceiling.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/audio/Limiter.h"

namespace {

using engine::audio::Limiter;

constexpr int rate = 44100;

// Calls f once per frame and side and interleaves the results, so frame i lands at s[2 * i] for
// side 0 and s[2 * i + 1] for side 1. Every index into such a buffer is therefore twice a frame
// number.
std::vector<float> Stereo(std::size_t frames, const std::function<float(double t, int side)>& f) {
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) s[2 * i + c] = f(static_cast<double>(i) / rate, c);
  return s;
}

double Sine(double hz, double t) { return std::sin(2.0 * std::numbers::pi * hz * t); }

TEST(LimiterTest, AQuietMixPassesUnchangedOnlyLater) {
  auto in = Stereo(4000, [](double t, int c) { return static_cast<float>(0.6 * Sine(c ? 330 : 220, t)); });
  auto out = in;
  Limiter limiter(rate);
  // In uneven pieces, as a device asks for them.
  out.resize(in.size());
  // Process counts frames while the pointer counts floats: 1000 frames fill 2000 floats, so the
  // next call starts at 2000 and its 3000 frames finish the 4000. The comparison below holds only
  // if the delayed samples carry over from one call to the next.
  limiter.Process(out.data(), 1000);
  limiter.Process(out.data() + 2000, 3000);
  std::size_t d = limiter.delay();
  ASSERT_GT(d, 0u);
  for (std::size_t i = 0; i < 2 * d; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  for (std::size_t i = 2 * d; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i - 2 * d]) << i;
  EXPECT_FLOAT_EQ(limiter.lastGain(), 1.0f);
}

struct LoudCase {
  const char* name;
  std::function<float(double, int)> signal;
};

void PrintTo(const LoudCase& c, std::ostream* out) { *out << c.name; }

class LimiterLoud : public ::testing::TestWithParam<LoudCase> {};

TEST_P(LimiterLoud, NothingLeavesAboveTheCeilingAndTheGainComesBack) {
  auto signal = GetParam().signal;
  // A second of the loud signal, then a quiet tone.
  auto out = Stereo(rate * 2, [&](double t, int c) { return t < 1.0 ? signal(t, c) : static_cast<float>(0.3 * Sine(440, t)); });
  Limiter limiter(rate, 1.0f, 0.9f);
  // Blocks of 512 frames, 1024 floats apart. The 88200 frames make 172 full blocks and leave 136,
  // and std::min cuts the last call to those so it stays inside the buffer.
  for (std::size_t at = 0; at < out.size(); at += 2 * 512) limiter.Process(out.data() + at, std::min<std::size_t>(512, (out.size() - at) / 2));
  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::abs(s));
  EXPECT_LE(peak, 0.9f + 1e-5f);
  EXPECT_GT(peak, 0.8f) << "limited, not silenced";
  EXPECT_GT(limiter.lastGain(), 0.999f) << "a second after, the quiet tone passes at full gain";
}

// The peaks are 10 for the bass, 4 on one side only for the step, 6 below zero for a click about
// one sample long, and nearly 3 by the end of the swell.
INSTANTIATE_TEST_SUITE_P(
    Signals, LimiterLoud,
    ::testing::Values(
        LoudCase{"TwentyVoicesOfBass", [](double at, int) { return static_cast<float>(20.0 * 0.5 * Sine(55, at)); }},
        LoudCase{"OneSidedStep", [](double at, int c) { return c == 0 && at > 0.3 ? 4.0f : 0.0f; }},
        LoudCase{"ClicksEveryFewMilliseconds",
                 [](double at, int) { return std::fmod(at, 0.007) < 1.0 / rate ? -6.0f : 0.1f; }},
        LoudCase{"SwellPastFullScale", [](double at, int c) { return static_cast<float>(3.0 * at * Sine(c ? 800 : 90, at)); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LimiterTest, TheMasterGainScalesEverythingFirst) {
  auto in = Stereo(2000, [](double t, int) { return static_cast<float>(Sine(100, t)); });
  auto out = in;
  // The sine peaks at 1.0, above the ceiling, but at 0.5 once the master gain is applied. Limiting
  // before that gain would pull the peaks down and break the exact halves expected below.
  Limiter limiter(rate, 0.5f, 0.9f);
  limiter.Process(out.data(), 2000);
  std::size_t d = limiter.delay();
  for (std::size_t i = 2 * d; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], 0.5f * in[i - 2 * d]) << i;
}

}  // namespace
