// The flying screen as a picture: wherever the scrolling background stands,
// no row of it is a one-pixel line across the whole screen (a gap where
// two repeats of its tile meet, or at the screen's edge, showed the camera's
// clear colour through).

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/ui/UiRect.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/GameOverAndCompleteZone.h"
#include "session/GamePlayManager.h"
#include "session/RotationHandler.h"

namespace {

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// A row whose every pixel (all but a few that something drawn over it
// covers) stands out from both rows beside it, the same way, is a line no
// picture of the game means to draw. Rows at the screen's edge are judged
// against their one neighbour.
std::optional<int> FullWidthLine(SDL_Surface& picture) {
  const int w = picture.w;
  const int h = picture.h;
  auto luma = [&](int x, int y) {
    const auto* pixel = static_cast<const Uint8*>(picture.pixels) + y * picture.pitch + x * 4;
    return (pixel[0] * 3 + pixel[1] * 6 + pixel[2]) / 10;
  };
  constexpr int step = 4;  // a difference a player sees on a flat sky
  for (int y = 0; y < h; ++y) {
    int darker = 0;
    int lighter = 0;
    for (int x = 0; x < w; ++x) {
      const int here = luma(x, y);
      bool below = true;
      bool above = true;
      for (int ny : {y - 1, y + 1}) {
        if (ny < 0 || ny >= h) continue;
        const int there = luma(x, ny);
        below = below && here <= there - step;
        above = above && here >= there + step;
      }
      darker += below;
      lighter += above;
    }
    if (darker * 10 >= w * 9 || lighter * 10 >= w * 9) return y;
  }
  return std::nullopt;
}

// The game drawn into a picture of its own size, as a window of that size
// shows it (the logical screen scaled to fit).
class Canvas final {
 public:
  Canvas(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface),
        sdl(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr),
        renderer(sdl ? std::make_unique<engine::SdlRenderer>(sdl) : nullptr) {}
  ~Canvas() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  SDL_Surface* Draw(engine::World& world) {
    if (!renderer) return nullptr;
    renderer->Render(world);
    SDL_RenderPresent(sdl);
    return surface.get();
  }

 private:
  Surface surface;
  SDL_Renderer* sdl;
  std::unique_ptr<engine::SdlRenderer> renderer;
};

class ScreenshotTest : public DriverFixture {};

// At the logical size and in two smaller windows (the first the size the
// real-input loop script plays in), where a pixel of the logical screen is
// less than one of the window's.
TEST_F(ScreenshotTest, TheBackgroundShowsNoFullWidthLineWhereverItScrolls) {
  Run("press OnPlayBtnClicked\nadvance 0.5");
  // Held still, the background keeps the offset the test gives it.
  config::GameData::Instance().isMovement = false;
  config::GameData::Instance().isRotate = false;
  auto& handler = *session::GamePlayManager::Instance()->mZone()->backgroundHandler;
  engine::Material& material = *handler.meshRenderer->material();
  Canvas full(720, 1280);
  Canvas window(450, 800);
  Canvas small(270, 480);
  // A tile's height in 89 steps, each at a new fraction of a pixel.
  constexpr int steps = 89;
  int lines = 0;
  for (int i = 0; i < steps && lines < 3; ++i) {
    const float v = static_cast<float>(i) / steps;
    material.mainTextureOffset = {0.37f * v, v};
    Run("frames 1");
    for (Canvas* canvas : {&full, &window, &small}) {
      SDL_Surface* picture = canvas->Draw(world);
      ASSERT_TRUE(picture) << SDL_GetError();
      if (auto y = FullWidthLine(*picture)) {
        ++lines;
        ADD_FAILURE() << picture->w << "x" << picture->h << " at offset (" << material.mainTextureOffset.x << ", "
                      << v << "): a line across the screen at y = " << *y;
      }
    }
  }
}

// A dialog hides what is under it: its panel shows nothing of the screen
// below, and its veil leaves no more than a faint hint of it. The settings
// dialog is drawn over the result screen twice, once with its status and
// score written large (and the texts around the dialog) and once without.
TEST_F(ScreenshotTest, NothingBehindADialogReads) {
  auto* result = session::GamePlayManager::Instance()->mZone()->gameOverAndCompleteManager.get();
  result->SetData(false, 0, 8);
  Run("frames 30\npress OnSettingBtnClicked\nframes 2");
  engine::GameObject* settings = world.Find("Settings");
  ASSERT_TRUE(settings);
  engine::GameObject* panel = nullptr;
  for (engine::Transform* child : settings->transform().Children())
    if (child->gameObject().name == "Panel") panel = &child->gameObject();
  ASSERT_TRUE(panel);
  const auto box = panel->GetComponent<engine::ui::UiRect>()->ScreenRect();
  // The dialog covers nearly the whole screen: a line of the result screen
  // in the band above it stands for the texts around the dialog.
  engine::GameObject& probe = world.CreateObject("Probe", &result->transform());
  auto& probeRect = probe.AddComponent<engine::ui::UiRect>();
  probeRect.anchorMin = probeRect.anchorMax = {0.5f, 1.0f};
  probeRect.sizeDelta = {600.0f, 40.0f};
  probeRect.anchoredPosition = {0.0f, -22.0f};
  auto& probeText = probe.AddComponent<engine::Text>();
  probeText.text = "THE SCREEN BEHIND";
  probeText.fontSize = 34;
  probeText.bold = true;
  ASSERT_LT(box.y + box.height, 1280.0f - 44.0f) << "the band above the dialog";
  Run("frames 1");

  Canvas canvas(720, 1280);
  auto grab = [&] {
    SDL_Surface* picture = canvas.Draw(world);
    const auto* pixels = static_cast<const Uint8*>(picture->pixels);
    return std::vector<Uint8>(pixels, pixels + picture->pitch * picture->h);
  };
  const auto withText = grab();
  auto& zone = *world.FindComponent<menus::GameOverAndCompleteZone>(true);
  zone.gameStatus->text = "";
  zone.scoreText->text = "";
  zone.bestScoreText->text = "";
  // So are the texts of the screens behind that the dialog does not cover
  // (the balance, the menu's buttons), where the veil must still let them
  // show faintly.
  for (engine::Text* text : world.FindComponents<engine::Text>())
    if (auto* rect = text->gameObject().GetComponent<engine::ui::UiRect>();
        rect && !text->transform().IsChildOf(settings->transform())) {
      const auto r = rect->ScreenRect();
      if (r.x > box.x + box.width || r.x + r.width < box.x || r.y > box.y + box.height || r.y + r.height < box.y)
        text->text = "";
    }
  const auto without = grab();

  int insidePanel = 0;
  int outsideMost = 0;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; ++x) {
      int most = 0;
      for (int c = 0; c < 3; ++c) {
        const std::size_t at = static_cast<std::size_t>(y) * 720 * 4 + static_cast<std::size_t>(x) * 4 + c;
        most = std::max(most, std::abs(withText[at] - without[at]));
      }
      const float up = 1280.0f - static_cast<float>(y);
      const bool inside = x > box.x + 8 && x < box.x + box.width - 8 && up > box.y + 8 && up < box.y + box.height - 8;
      if (inside) insidePanel += most > 0;
      else outsideMost = std::max(outsideMost, most);
    }
  EXPECT_EQ(insidePanel, 0) << "pixels of the panel that change with the screen behind it";
  EXPECT_GT(outsideMost, 0) << "the texts behind were really drawn";
  EXPECT_LE(outsideMost, 16) << "the veil lets the screen behind read";
}

// The check itself: it finds a line a picture really has, and only that.
TEST(FullWidthLine, FindsALineAndNothingElse) {
  Surface sky(SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
  ASSERT_TRUE(sky);
  SDL_FillRect(sky.get(), nullptr, SDL_MapRGBA(sky->format, 140, 205, 240, 255));
  SDL_Rect cloud{10, 8, 30, 6};
  SDL_FillRect(sky.get(), &cloud, SDL_MapRGBA(sky->format, 230, 245, 253, 255));
  EXPECT_EQ(FullWidthLine(*sky), std::nullopt) << "a cloud's edge is no line";
  SDL_Rect seam{0, 20, 64, 1};
  SDL_FillRect(sky.get(), &seam, SDL_MapRGBA(sky->format, 115, 184, 237, 255));
  EXPECT_EQ(FullWidthLine(*sky), 20);
  SDL_Rect band{0, 20, 64, 3};
  SDL_FillRect(sky.get(), &band, SDL_MapRGBA(sky->format, 115, 184, 237, 255));
  EXPECT_EQ(FullWidthLine(*sky), std::nullopt) << "a band three pixels high is drawn on purpose";
  SDL_Rect bottom{0, 31, 64, 1};
  SDL_FillRect(sky.get(), &bottom, SDL_MapRGBA(sky->format, 115, 184, 237, 255));
  EXPECT_EQ(FullWidthLine(*sky), 31) << "the screen's last row counts too";
}

// The keyboard's focus ring stands out on the light sky of the main menu:
// along the ring, the strongest contrast with the sky just beyond it is at
// least that of text a player reads at a glance (4.5 : 1).
TEST_F(ScreenshotTest, TheFocusRingStandsOutOnTheLightMenu) {
  Run("key tab\nframes 1\nkey tab\nframes 1");
  ASSERT_EQ(Dump()["focus"], "QuitButton");
  engine::GameObject* quit = world.Find("QuitButton");
  ASSERT_NE(quit, nullptr);
  const engine::ui::Rect r = quit->GetComponent<engine::ui::UiRect>()->ScreenRect();
  Canvas full(720, 1280);
  SDL_Surface* picture = full.Draw(world);
  ASSERT_TRUE(picture) << SDL_GetError();
  auto linear = [&](int x, int yUp) {
    const int y = picture->h - 1 - yUp;
    const auto* p = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch + x * 4;
    auto channel = [](Uint8 c) {
      const double v = c / 255.0;
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
  };
  // Down the ring's left side, a few pixels out from the button; the sky
  // is read further out on the same row.
  double best = 1.0;
  const int midY = static_cast<int>(r.y + r.height / 2);
  for (int dy = -10; dy <= 10; ++dy) {
    const double sky = linear(static_cast<int>(r.x) - 30, midY + dy);
    for (int away = 1; away <= 16; ++away) {
      const double ring = linear(static_cast<int>(r.x) - away, midY + dy);
      best = std::max(best, (std::max(ring, sky) + 0.05) / (std::min(ring, sky) + 0.05));
    }
  }
  EXPECT_GE(best, 4.5);
}

// Full screen on a wide display: the bars beside the portrait screen show
// the selected background, dimmed, not black.
TEST_F(ScreenshotTest, TheLetterboxBarsShowTheBackground) {
  Canvas wide(1280, 720);
  SDL_Surface* picture = wide.Draw(world);
  ASSERT_TRUE(picture) << SDL_GetError();
  long long sum = 0;
  int count = 0;
  for (int y = 0; y < picture->h; y += 7)
    for (int x : {10, 120, 1160, 1270}) {
      const auto* p = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch + x * 4;
      sum += (p[0] * 3 + p[1] * 6 + p[2]) / 10;
      ++count;
    }
  EXPECT_GT(sum / count, 60) << "the bars are (nearly) black";
}

}  // namespace
