// The game starts without SDL2_mixer and its codecs: the sound opens the
// library when it opens the device. These catch the two ways that breaks:
// the game linked against the mixer again (the start-up pays for its
// thirty-odd libraries once more), or a function the sound needs missing
// from what is opened (the game would go silent).

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/MixerLibrary.h"

namespace {

TEST(MixerLibrary, GameDoesNotLinkTheMixerAndOpensItWhole) {
  std::string needed;
  if (FILE* pipe = ::popen("readelf -d '" SKYDART_BINARY "'", "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
      if (std::string(line).find("(NEEDED)") != std::string::npos) needed += line;
    ::pclose(pipe);
  }
  ASSERT_NE(needed.find("libSDL2-2.0"), std::string::npos) << "could not read the game's libraries";
  EXPECT_EQ(needed.find("libSDL2_mixer"), std::string::npos) << needed;

  std::string why;
  const engine::audio::MixerLibrary* mixer = engine::audio::OpenMixerLibrary(why);
  ASSERT_NE(mixer, nullptr) << why;
  EXPECT_TRUE(why.empty());
  EXPECT_EQ(engine::audio::OpenMixerLibrary(why), mixer);
}

}  // namespace
