// The disk cache of rasterised pictures: an entry gives back the very
// pixels stored, for that file at that size only; a damaged, foreign or
// stale entry is ignored and drawn again; the first frame's list survives.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <SDL.h>

#include "engine/sdl/PictureCache.h"

namespace {

namespace fs = std::filesystem;
using engine::PictureCache;

// The members are public because the damage functions in the table further down are not part of
// the class, yet call WriteSvg and use svg.
class PictureCacheTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id and the test's name keep runs and tests out of each other's folders. A
    // parameterised test has a slash in its name, which nests the folder, so create_directories
    // has to make the parents too.
    dir = fs::temp_directory_path() / ("skydart-picture-cache-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "art");
    svg = dir / "art" / "dot.svg";
    WriteSvg("#ff0000");
  }
  void TearDown() override { fs::remove_all(dir); }
  void WriteSvg(const std::string& colour) {
    // The stream is a temporary, closed at the end of the statement, so the whole picture is in
    // the file before the cache reads it.
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                       << "<circle cx=\"8\" cy=\"8\" r=\"6\" fill=\"" << colour << "\"/></svg>";
  }
  // Finds the stored picture without knowing how the cache names it. The shown frame has the same
  // extension and is passed over. Directory order is unspecified, so the answer is definite only
  // while one picture is stored; with none the path is empty.
  fs::path Entry() const {
    for (const auto& e : fs::directory_iterator(dir / "cache"))
      if (e.path().extension() == ".pic" && e.path().filename() != "first-frame.pic") return e.path();
    return {};
  }
  // Copies row by row because a surface's pitch may be wider than its pixels, and the padding must
  // not count in a comparison. It takes four bytes a pixel, so 32 by 32 gives 4096 bytes.
  static std::string Pixels(SDL_Surface* s) {
    std::string bytes;
    for (int row = 0; row < s->h; ++row)
      bytes.append(static_cast<const char*>(s->pixels) + row * s->pitch, static_cast<std::size_t>(s->w) * 4);
    return bytes;
  }

  fs::path dir;
  fs::path svg;
};

TEST_F(PictureCacheTest, AStoredPictureComesBackForItsFileAndSizeOnly) {
  PictureCache cache(dir / "cache");
  EXPECT_EQ(cache.Load(svg, 32, 32), nullptr) << "nothing stored yet";
  // Load only looks an entry up, while Rasterise draws the picture and leaves an entry behind.
  // That is why the same Load misses before this call and hits after it. Both surfaces belong to
  // the test, which frees them.
  SDL_Surface* drawn = cache.Rasterise(svg, 32, 32);
  ASSERT_NE(drawn, nullptr);
  SDL_Surface* kept = cache.Load(svg, 32, 32);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->w, 32);
  EXPECT_EQ(kept->format->format, drawn->format->format);
  EXPECT_EQ(Pixels(kept), Pixels(drawn));
  EXPECT_EQ(cache.Load(svg, 64, 64), nullptr) << "another size is another entry";
  EXPECT_EQ(PictureCache(fs::path()).Load(svg, 32, 32), nullptr) << "no folder, no cache";
  SDL_FreeSurface(drawn);
  SDL_FreeSurface(kept);
}

// One way to spoil an entry. The function gets the entry's path for changes to the stored bytes,
// and the fixture for a change to the source picture.
struct Damage {
  const char* name;
  std::function<void(const fs::path& entry, PictureCacheTest& test)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class PictureCacheDamageTest : public PictureCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PictureCacheDamageTest, IsIgnoredAndTheEntryDrawnAgain) {
  PictureCache cache(dir / "cache");
  // Only the entry left on disk matters here, so the surface is freed at once.
  SDL_FreeSurface(cache.Rasterise(svg, 32, 32));
  GetParam().apply(Entry(), *this);
  // The miss has to be checked before the next Rasterise, which writes a good entry over the
  // damaged one.
  EXPECT_EQ(cache.Load(svg, 32, 32), nullptr);
  SDL_Surface* again = cache.Rasterise(svg, 32, 32);
  ASSERT_NE(again, nullptr);
  SDL_Surface* kept = cache.Load(svg, 32, 32);
  ASSERT_NE(kept, nullptr) << "the damaged entry was replaced";
  EXPECT_EQ(Pixels(kept), Pixels(again));
  SDL_FreeSurface(again);
  SDL_FreeSurface(kept);
}

void Rewrite(const fs::path& entry, const std::function<void(std::string&)>& change) {
  std::string bytes;
  {
    // The inner block closes the reader before the same file is truncated for writing. Binary mode
    // on both sides leaves every byte that the change does not touch as it was.
    std::ifstream in(entry, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  change(bytes);
  std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
}

// The cases differ in what gives them away. Half a file and an extra byte alter the length; the
// flipped bit and the replaced first four bytes keep it, so only the contents can tell.
INSTANTIATE_TEST_SUITE_P(
    Entries, PictureCacheDamageTest,
    ::testing::Values(
        Damage{"CutShort", [](const fs::path& e, PictureCacheTest&) { Rewrite(e, [](std::string& b) { b.resize(b.size() / 2); }); }},
        Damage{"APixelChanged", [](const fs::path& e, PictureCacheTest&) { Rewrite(e, [](std::string& b) { b[b.size() - 7] ^= 0x40; }); }},
        Damage{"BytesAfterThePixels", [](const fs::path& e, PictureCacheTest&) { Rewrite(e, [](std::string& b) { b += "x"; }); }},
        Damage{"NotAnEntry", [](const fs::path& e, PictureCacheTest&) { Rewrite(e, [](std::string& b) { b.replace(0, 4, "PNG!"); }); }},
        Damage{"Empty", [](const fs::path& e, PictureCacheTest&) { Rewrite(e, [](std::string& b) { b.clear(); }); }},
        Damage{"TheSvgChanged", [](const fs::path&, PictureCacheTest& test) {
          // The new colour is as long as the old, so the file's size stays the same. Moving the
          // time on by five seconds makes it differ even if both writes fell within one tick of
          // the file clock.
          test.WriteSvg("#00ff00");
          fs::last_write_time(test.svg, fs::last_write_time(test.svg) + std::chrono::seconds(5));
        }}),
    [](const auto& entry) { return std::string(entry.param.name); });

TEST_F(PictureCacheTest, TheFirstFramesListsComeBackAndSkipWhatTheyCannotRead) {
  PictureCache cache(dir / "cache");
  EXPECT_TRUE(cache.FirstFrame().empty());
  cache.StoreFirstFrame({{"art/bg 0.svg", 512, 512}, {"art/coin.svg", 0, 0}});
  EXPECT_EQ(cache.FirstFrame(), (PictureCache::Wanted{{"art/bg 0.svg", 512, 512}, {"art/coin.svg", 0, 0}}));
  // Four lines to skip: one with no numbers, one with a negative size, one with no path and one
  // with a size far too large. The two good entries before them must still be read.
  std::ofstream(dir / "cache" / "first-frame.txt", std::ios::app) << "garbage\n-3 4 art/x.svg\n12 12\n99999 1 art/y.svg\n";
  EXPECT_EQ(cache.FirstFrame().size(), 2u);

  EXPECT_TRUE(cache.FirstFrameTexts().empty());
  // The blanks at the ends and the doubled ones in the middle must come back exactly. The list is
  // kept as lines of text, so a text with a break in it would not fit on one.
  cache.StoreFirstFrameTexts({{"SKY DART", 96, true}, {" two  blanks ", 30, false}, {"a\nbreak", 30, false}});
  EXPECT_EQ(cache.FirstFrameTexts(), (PictureCache::Lines{{"SKY DART", 96, true}, {" two  blanks ", 30, false}}))
      << "a line with a break is not kept";
  // Again four lines to skip: no numbers, a size of zero, a flag that is neither 0 nor 1, and no
  // text.
  std::ofstream(dir / "cache" / "first-frame-texts.txt", std::ios::app) << "garbage\n0 1 zero\n30 2 odd\n30 0\n";
  EXPECT_EQ(cache.FirstFrameTexts().size(), 2u);
}

TEST_F(PictureCacheTest, TheShownFrameComesBackWithItsDigestUnlessDamaged) {
  PictureCache cache(dir / "cache");
  EXPECT_EQ(cache.LoadShownFrame().pixels, nullptr) << "nothing kept yet";
  SDL_Surface* frame = cache.Rasterise(svg, 45, 80);
  ASSERT_NE(frame, nullptr);
  cache.StoreShownFrame(0x1234abcdull, frame);
  PictureCache::ShownFrame kept = cache.LoadShownFrame();
  ASSERT_NE(kept.pixels, nullptr);
  EXPECT_EQ(kept.digest, 0x1234abcdull);
  EXPECT_EQ(Pixels(kept.pixels), Pixels(frame));
  SDL_FreeSurface(kept.pixels);
  const fs::path file = dir / "cache" / "first-frame.pic";
  // Flipping one bit near the end keeps the file's length, so the change shows only in the
  // contents.
  Rewrite(file, [](std::string& b) { b[b.size() - 5] ^= 0x10; });
  EXPECT_EQ(cache.LoadShownFrame().pixels, nullptr) << "a changed pixel";
  // Puts the intact entry that Rasterise wrote for the 45 by 80 picture over the damaged frame.
  // The file is then undamaged, so the null below comes from its being the wrong kind of entry.
  for (const auto& e : fs::directory_iterator(dir / "cache"))
    if (e.path().extension() == ".pic" && e.path() != file) fs::copy_file(e.path(), file, fs::copy_options::overwrite_existing);
  EXPECT_EQ(cache.LoadShownFrame().pixels, nullptr) << "a picture's entry in its place";
  SDL_FreeSurface(frame);
}

}  // namespace
