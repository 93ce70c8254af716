// --startup-report as scripts/startup.sh reads it: the window game (on SDL's
// window-less video driver) prints one JSON line with its start-up figures
// and quits by itself. The figures' sizes are the benchmark's business, not
// this test's.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"

namespace {

TEST(StartupReport, PrintsOneLineOfFiguresAndQuitsOnceTheMenuTakesATap) {
  std::filesystem::path prefs =
      std::filesystem::temp_directory_path() / ("skydart-startup-" + std::to_string(::getpid()));
  std::filesystem::remove_all(prefs);
  const ProgramRun run = RunCommand(std::string("SDL_VIDEODRIVER=dummy ") + SKYDART_BINARY +
                                    " --startup-report --prefs-dir " + prefs.string() + " 2>/dev/null");
  const std::string& out = run.out;
  std::filesystem::remove_all(prefs);
  ASSERT_EQ(run.status, 0) << out;

  ASSERT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
  nlohmann::json line = nlohmann::json::parse(out);
  ASSERT_TRUE(line["firstFrameMs"].is_number()) << out;
  ASSERT_TRUE(line["acceptsTapMs"].is_number()) << out;
  EXPECT_GT(line["firstFrameMs"].get<double>(), 0.0);
  EXPECT_GE(line["acceptsTapMs"].get<double>(), line["firstFrameMs"].get<double>());
  EXPECT_GT(line["peakRssMiB"].get<double>(), 0.0);
  EXPECT_TRUE(line["soundMs"].is_number()) << out;
}

}  // namespace
