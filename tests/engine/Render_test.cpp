// What the world cameras draw, read back from the software renderer: the
// draw order, clear modes, culling masks and the full 3-D projection.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <unistd.h>

#include <SDL.h>

#include "WorldFixture.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectLayer.h"
#include "engine/ParticleSystem.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/sdl/PictureCache.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

using engine::Color;
using engine::Screen;

// Draws a small world into an in-memory surface and checks the bytes that come out. SetUp ties a
// software SDL renderer to that surface, puts an engine renderer on top and adds a black-clearing
// main camera; the helpers then add cameras and coloured squares. At and RedAcrossTheMiddle render
// a new frame on every call, so a test changes the world between two calls and sees the effect at
// once. The last test swaps in fresh renderers on the same surface to imitate several program
// starts.
class RenderTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // RGBA32 fixes the byte order in memory as red, green, blue, alpha on any machine, which is
    // what lets At index the channels as x * 4 + 0 to 3.
    surface = SDL_CreateRGBSurfaceWithFormat(0, Screen::width, Screen::height, 32, SDL_PIXELFORMAT_RGBA32);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    renderer = std::make_unique<engine::SdlRenderer>(sdl);
    // Inside this class the bare name Camera means the helper below, so the component type has to
    // be written engine::Camera.
    camera = &Camera("main", 0.0f, Color::Black());
  }
  void TearDown() override {
    // The order matters: the engine renderer works through sdl, and sdl draws into surface, so
    // they are released from the outermost inwards.
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  engine::Camera& Camera(const char* name, float depth, Color background) {
    engine::GameObject& o = world.CreateObject(name);
    // Squares sit at z = 0, so a camera at z = -10 looking towards larger z has them in front of
    // it.
    o.transform().localPosition = {0.0f, 0.0f, -10.0f};
    auto& cam = o.AddComponent<engine::Camera>();
    cam.depth = depth;
    cam.backgroundColor = background;
    return cam;
  }
  // No picture is set, so the square shows as plain colour, one unit wide unless the caller
  // changes it through the returned reference.
  engine::SpriteRenderer& Square(const char* name, Color color, int order, glm::vec2 at = {0.0f, 0.0f}) {
    engine::GameObject& o = world.CreateObject(name);
    o.transform().localPosition = {at.x, at.y, 0.0f};
    auto& sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite.color = color;
    sprite.sortingOrder = order;
    return sprite;
  }
  // The colour at a logical pixel, origin top-left.
  SDL_Color At(int x, int y) {
    renderer->Render(world);
    // Presenting flushes the drawing commands SDL has queued; without it the surface could still
    // hold older pixels.
    SDL_RenderPresent(sdl);
    // Rows are stepped by pitch, in bytes, since a row may be longer than its width times four.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
  }
  // Counts the red pixels on the middle row. At is called just for the frame it renders, and its
  // colour is dropped. The thresholds leave out pixels blended with the black background at an
  // edge, so callers allow a tolerance of 2.
  int RedAcrossTheMiddle() {
    At(0, 0);
    int count = 0;
    const auto* row = static_cast<const Uint8*>(surface->pixels) + (Screen::height / 2) * surface->pitch;
    for (int x = 0; x < Screen::width; ++x) count += row[x * 4] > 200 && row[x * 4 + 1] < 50;
    return count;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<engine::SdlRenderer> renderer;
  // Belongs to the world, so TearDown does not release it.
  engine::Camera* camera = nullptr;
};

// Alpha is left out of the comparison.
bool Is(SDL_Color c, Uint8 r, Uint8 g, Uint8 b) { return c.r == r && c.g == g && c.b == b; }

// Red is made before green yet has the higher order, so creation order alone would give the wrong
// result. Blue then ties with red at 5, and being made later decides.
TEST_F(RenderTest, SortingOrderFirstThenTheOrderObjectsWereMade) {
  Square("red", {1, 0, 0, 1}, 5);
  Square("green", {0, 1, 0, 1}, 1);
  EXPECT_TRUE(Is(At(360, 640), 255, 0, 0)) << "the higher sorting order is on top";
  Square("blue", {0, 0, 1, 1}, 5);
  EXPECT_TRUE(Is(At(360, 640), 0, 0, 255)) << "equal orders: the later object is on top";
  EXPECT_TRUE(Is(At(10, 10), 0, 0, 0)) << "the camera cleared to its background";
}

// The overlay's mask leaves out the square, so whatever changes on screen comes from its clear
// alone. With depth 1 it draws after the main camera at 0: DepthOnly keeps the red and black
// pixels, while SolidColor paints its blue over both.
TEST_F(RenderTest, ACameraClearingOnlyDepthDrawsOverTheOnesBefore) {
  Square("red", {1, 0, 0, 1}, 0);
  engine::Camera& overlay = Camera("overlay", 1.0f, {0, 0, 1, 1});
  overlay.cullingMask = engine::Camera::LayerMask(engine::Camera::UiLayer);
  overlay.clearFlags = engine::Camera::ClearMode::DepthOnly;
  EXPECT_TRUE(Is(At(360, 640), 255, 0, 0));
  EXPECT_TRUE(Is(At(10, 10), 0, 0, 0));
  overlay.clearFlags = engine::Camera::ClearMode::SolidColor;
  EXPECT_TRUE(Is(At(360, 640), 0, 0, 255)) << "a solid clear hides what was drawn before it";
}

TEST_F(RenderTest, ACameraDrawsOnlyTheLayersInItsMask) {
  auto& sprite = Square("red", {1, 0, 0, 1}, 0);
  engine::ObjectLayer::Set(sprite.gameObject(), 3);
  camera->cullingMask = engine::Camera::Everything & ~engine::Camera::LayerMask(3);
  EXPECT_TRUE(Is(At(360, 640), 0, 0, 0));
  // Restoring the full mask shows that the mask, not the move to layer 3, had hidden the square.
  camera->cullingMask = engine::Camera::Everything;
  EXPECT_TRUE(Is(At(360, 640), 255, 0, 0));
}

TEST_F(RenderTest, SpritesAreProjectedWithTheirFullTurn) {
  auto& sprite = Square("red", {1, 0, 0, 1}, 0);
  EXPECT_NEAR(RedAcrossTheMiddle(), 100, 2) << "one unit is 100 pixels";
  // A turn about the vertical axis narrows the square by the cosine of the angle: 100 pixels * cos
  // 60° = 50.
  sprite.transform().SetLocalEulerAngles({0.0f, 60.0f, 0.0f});
  EXPECT_NEAR(RedAcrossTheMiddle(), 50, 2) << "rolled 60 degrees about its nose it is half as wide";
  // The camera stands at z = -10, so -20 is behind it.
  sprite.transform().localPosition.z = -20.0f;
  EXPECT_EQ(RedAcrossTheMiddle(), 0) << "behind the camera it is not drawn";
}

TEST_F(RenderTest, QuadsAndParticlesAreDrawnInTheirOrder) {
  engine::GameObject& back = world.CreateObject("back");
  // Four units are 400 pixels, so the quad reaches 200 to either side of the centre: the probe at
  // +150 falls on it and the one at +250 beyond it.
  back.transform().localScale = {4.0f, 4.0f, 1.0f};
  auto& quad = back.AddComponent<engine::MeshRenderer>();
  quad.sharedMaterial->color = {0, 1, 0, 1};
  quad.sortingOrder = -10;
  auto& ps = world.CreateObject("puffs").AddComponent<engine::ParticleSystem>();
  ps.startColor = {1, 0, 0, 1};
  ps.startSize = 0.5f;
  // No world frame runs after this, so the particle is drawn as it was emitted.
  ps.Emit(1);
  EXPECT_TRUE(Is(At(360, 640), 255, 0, 0)) << "an untextured particle over the quad";
  EXPECT_TRUE(Is(At(360 + 150, 640), 0, 255, 0)) << "the quad around it";
  EXPECT_TRUE(Is(At(360 + 250, 640), 0, 0, 0)) << "and the background beyond the quad";
}

// A sharp screen: pictures and texts are made at its pixels, while their
// sizes for layout stay logical.
TEST_F(RenderTest, APixelScaleMakesPicturesAndTextsAtTheOutputsPixels) {
  // Asks SDL for the texture's real pixel size, as opposed to the logical size TextTexture reports
  // through its last two arguments.
  auto size = [](SDL_Texture* texture) {
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return std::make_pair(w, h);
  };
  int textW = 0;
  int textH = 0;
  SDL_Texture* text = renderer->TextTexture("Sky Dart", 30, false, {255, 255, 255, 255}, textW, textH);
  ASSERT_NE(text, nullptr) << "needs DejaVu Sans";
  const auto logicalText = size(text);
  EXPECT_EQ(size(renderer->PictureTexture("art/icon_play.svg", 48, 48)), std::make_pair(48, 48));

  renderer->SetPixelScale(2.0f);
  // The same 48 by 48 request must now give 96 by 96, so a texture made at the earlier scale must
  // not be handed back.
  EXPECT_EQ(size(renderer->PictureTexture("art/icon_play.svg", 48, 48)), std::make_pair(96, 96));
  int sharpW = 0;
  int sharpH = 0;
  const auto sharpText = size(renderer->TextTexture("Sky Dart", 30, false, {255, 255, 255, 255}, sharpW, sharpH));
  // Glyph sizes are rounded to whole pixels, so doubling the scale need not double the width
  // exactly.
  EXPECT_NEAR(sharpText.first, 2 * logicalText.first, 4) << "rendered at twice the size";
  EXPECT_NEAR(sharpW, textW, 2) << "laid out at its logical width";
  EXPECT_NEAR(sharpH, textH, 2);
}

// A start whose first frame draws what the last start's did shows the kept
// pixels instead, exactly as drawn; anything drawn differently (here the
// sprite moved) is drawn, and kept in its place; a damaged file is ignored.
TEST_F(RenderTest, TheKeptFirstFrameIsShownOnlyForTheSameDrawingAndAsDrawn) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on side by side out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("skydart-kept-frame-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto cache = std::make_shared<engine::PictureCache>(dir);
  engine::SpriteRenderer& plane = Square("plane", {1, 1, 1, 1}, 0);
  plane.sprite = {"art/rocket.svg"};
  plane.size = {2.0f, 2.0f};
  struct Start {
    bool kept;
    std::string pixels;
    std::string next;  // the frame after it, drawn
  };
  // One start: a fresh renderer, handed what the last one kept (or no cache
  // at all), its first frame drawn over a filled target.
  auto start = [&](bool withCache) {
    renderer = std::make_unique<engine::SdlRenderer>(sdl);
    if (withCache) {
      renderer->UsePictureCache(cache);
      std::promise<engine::PictureCache::ShownFrame> kept;
      // The promise is fulfilled before its future is handed over, so the renderer finds the
      // result ready and the outcome does not depend on timing.
      kept.set_value(cache->LoadShownFrame());
      renderer->TakeShownFrame(kept.get_future());
    }
    auto frame = [&] {
      // Wipes what the previous frame left, so a frame that drew nothing could not pass by
      // matching old pixels. Row padding is filled too, which keeps the whole-buffer comparison
      // exact.
      SDL_memset(surface->pixels, 0x55, static_cast<std::size_t>(surface->pitch) * surface->h);
      renderer->Render(world);
      SDL_RenderPresent(sdl);
      return std::string(static_cast<const char*>(surface->pixels),
                         static_cast<std::size_t>(surface->pitch) * surface->h);
    };
    Start result;
    result.pixels = frame();
    // Asked between the two frames, so the answer is about the first.
    result.kept = renderer->ShowedKeptFrame();
    result.next = frame();
    // Replacing the renderer destroys the old one before start returns; the test later cuts and
    // removes the kept file directly and needs it finished.
    renderer = std::make_unique<engine::SdlRenderer>(sdl);  // the last one's frame is written by now
    return result;
  };

  const Start first = start(true);
  EXPECT_FALSE(first.kept) << "nothing kept yet";
  EXPECT_EQ(first.pixels, start(false).pixels) << "drawn as without the cache";
  const Start second = start(true);
  EXPECT_TRUE(second.kept);
  EXPECT_EQ(second.pixels, first.pixels) << "the kept frame, shown as it was drawn";
  EXPECT_EQ(second.next, first.pixels) << "and the next frame drawn with the pictures the kept one stood for";

  plane.transform().localPosition = {1.0f, 0.0f, 0.0f};
  // Drawn without the cache, this gives the expected pixels and leaves the kept frame showing the
  // old position for the third start to reject.
  const std::string moved = start(false).pixels;
  // If the move changed nothing, the checks below would prove nothing.
  ASSERT_NE(moved, first.pixels);
  const Start third = start(true);
  EXPECT_FALSE(third.kept) << "a different drawing is drawn";
  EXPECT_EQ(third.pixels, moved);
  const Start fourth = start(true);
  EXPECT_TRUE(fourth.kept) << "and kept in the old one's place";
  EXPECT_EQ(fourth.pixels, moved);

  // One missing byte is enough damage. The world has not changed since the fourth start, so an
  // intact file would have been shown.
  fs::resize_file(dir / "first-frame.pic", fs::file_size(dir / "first-frame.pic") - 1);
  const Start damaged = start(true);
  EXPECT_FALSE(damaged.kept);
  EXPECT_EQ(damaged.pixels, moved);
  fs::remove_all(dir);
}

}  // namespace
