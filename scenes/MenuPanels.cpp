// The screens' scene data: the overlay camera and its canvas, the in-flight
// displays, and every screen as a panel of the canvas, hidden until the
// session controller shows the main menu. The canvas draws its children in
// order, so later panels cover earlier ones: the hangar and the challenges
// open over the main menu, and the settings dialog over everything (it opens
// from the main menu while the result screen is hidden).

#include <algorithm>

#include "config/GameData.h"
#include "engine/Button.h"
#include "engine/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollStrip.h"
#include "framework/ColorTween2.h"
#include "menus/BackKey.h"
#include "menus/ChallangeManager.h"
#include "menus/ChallangeZone.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/GameOverAndCompleteZone.h"
#include "menus/MainMenuManager.h"
#include "menus/MainMenuZone.h"
#include "menus/PlaneItemInfo.h"
#include "menus/PlaneManager.h"
#include "menus/PlaneZone.h"
#include "scenes/SceneParts.h"
#include "scenes/UiKit.h"
#include "session/CameraOnTop.h"
#include "session/ThreatMarkers.h"

namespace scenes {
namespace {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

constexpr vec2 top{0.5f, 1.0f};
constexpr vec2 bottom{0.5f, 0.0f};
constexpr vec2 middle{0.5f, 0.5f};
constexpr vec2 topLeft{0.0f, 1.0f};
constexpr vec2 topRight{1.0f, 1.0f};

// A screen: a full-screen element of the canvas, hidden at first.
GameObject& Screen(World& world, const char* name, GameObject& canvas) {
  GameObject& screen = Element(world, name, canvas);
  screen.SetActive(false);
  return screen;
}

// A coin figure: the coin icon, then the number, on a dark pill.
engine::Text& CoinFigure(World& world, GameObject& parent, const char* name, vec2 anchor, vec2 position, vec2 size,
                         int fontSize) {
  auto& pill = Pill(world, name + std::string("Pill"), parent, anchor, position, size);
  float icon = size.y * 0.78f;
  Picture(world, "CoinIcon", pill.gameObject(), "art/icon_coin.svg", {0.0f, 0.5f}, {size.y * 0.12f, 0.0f},
          {icon, icon});
  LabelStyle style;
  style.size = fontSize;
  style.align = engine::Text::Align::Right;
  return Label(world, name, pill.gameObject(), "0", {1.0f, 0.5f}, {-size.y * 0.32f, 0.0f},
               {size.x - icon - size.y * 0.5f, size.y * 0.8f}, style);
}

// The in-flight displays: score or goal at the top, the coin balance at the
// top right. They catch no presses, so steering works through them.
void BuildHud(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& hud = Element(world, "HUD", canvas);
  LabelStyle big;
  big.size = 92;
  out.scoreText = &Label(world, "ScoreText", hud, "", top, {0.0f, -48.0f}, {420.0f, 120.0f}, big);
  out.coinText = &CoinFigure(world, hud, "CoinText", topRight, {-24.0f, -48.0f}, {200.0f, 72.0f}, 40);
  for (engine::Graphic* graphic : hud.GetComponentsInChildren<engine::Graphic>(true)) graphic->raycastTarget = false;
  // Rockets chasing from outside the view show at the screen's edge.
  Element(world, "ThreatMarkers", hud).AddComponent<session::ThreatMarkers>();
}

void BuildMainMenu(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& screen = Screen(world, "MainMenu", canvas);
  auto& manager = screen.AddComponent<menus::MainMenuManager>();
  auto& zone = screen.AddComponent<menus::MainMenuZone>();
  out.mainMenu = &manager;

  zone.bgIMG = &Backdrop(world, screen);
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.18f}).raycastTarget = false;

  Bind(RoundButton(world, "SettingsButton", screen, "art/icon_settings.svg", topLeft, {28.0f, -36.0f}, 96.0f), manager,
       &menus::MainMenuManager::OnSettingBtnCLicked, "OnSettingBtnCLicked");
  zone.coinsText = &CoinFigure(world, screen, "Coins", topRight, {-28.0f, -48.0f}, {210.0f, 76.0f}, 42);

  Picture(world, "Logo", screen, "art/logo_mark.svg", top, {0.0f, -120.0f}, {220.0f, 220.0f});
  LabelStyle title;
  title.size = 96;
  title.color = colors::gold;
  Label(world, "Title", screen, "SKY DART", top, {0.0f, -340.0f}, {640.0f, 120.0f}, title);
  LabelStyle tagline;
  tagline.size = 30;
  tagline.bold = false;
  tagline.color = {0.92f, 0.95f, 1.0f, 1.0f};
  Label(world, "Tagline", screen, "Lure the rockets into each other", top, {0.0f, -452.0f}, {640.0f, 50.0f}, tagline);

  zone.planeIMG = &Picture(world, "Plane", screen, "art/plane_0_game.svg", bottom, {0.0f, 500.0f}, {200.0f, 200.0f});

  Bind(MainButton(world, "PlayButton", screen, "PLAY", "art/icon_play.svg", bottom, {0.0f, 330.0f}, {500.0f, 140.0f}),
       manager, &menus::MainMenuManager::OnPlayBtnClicked, "OnPlayBtnClicked");
  Bind(SecondaryButton(world, "ChallengeButton", screen, "CHALLENGES", "art/icon_challenge.svg", bottom,
                       {0.0f, 196.0f}, {500.0f, 110.0f}),
       manager, &menus::MainMenuManager::OnChallangeBtnClicked, "OnChallangeBtnClicked");
  auto& hangar = SecondaryButton(world, "HangarButton", screen, "HANGAR", "art/icon_hangar.svg", bottom,
                                 {0.0f, 62.0f}, {500.0f, 110.0f});
  Bind(hangar, manager, &menus::MainMenuManager::OnPlaneBtnCLicked, "OnPlaneBtnCLicked");
  zone.planeNotificationObj = &Badge(world, hangar.gameObject());
}

// The hangar's entries. Frames are sliced wide enough to keep their rounded
// corners and the selected frame's tick whole at any entry size. The
// templates carry the unselected frame: entries built after a row's
// selected one keep it.
constexpr const char* entryFrameArt = "art/item_frame.svg";
constexpr const char* entrySelectedArt = "art/item_frame_selected.svg";
constexpr vec2 planeEntrySize{250.0f, 340.0f};
constexpr vec2 itemEntrySize{180.0f, 232.0f};

engine::ui::Image& EntryFrame(GameObject& entry, float sliceScale) {
  auto& frame = entry.AddComponent<engine::ui::Image>();
  frame.sprite = {entryFrameArt};
  frame.border = {60.0f, 60.0f, 60.0f, 60.0f};
  frame.sliceScale = sliceScale;
  return frame;
}

// Darkens a locked entry's picture (the rest of the entry stays readable)
// and puts the padlock on it.
GameObject& LockCover(World& world, GameObject& entry, vec2 position, vec2 size) {
  GameObject& cover = Element(world, "Lock", entry);
  Rect(cover).At(top, position, size);
  auto& shade = cover.AddComponent<engine::ui::Image>();
  shade.sprite = {entryFrameArt};
  shade.border = {60.0f, 60.0f, 60.0f, 60.0f};
  shade.sliceScale = 0.7f;
  shade.color = {0.02f, 0.03f, 0.1f, 0.62f};
  shade.raycastTarget = false;
  Picture(world, "Padlock", cover, "art/icon_lock.svg", middle, {0.0f, 0.0f}, glm::vec2(size.y * 0.42f));
  return cover;
}

// A caption over a bar, for a plane's figures. The bar's range runs from 0
// to the best figure in the catalogue, so the top plane fills it.
engine::ui::Slider& Stat(World& world, GameObject& entry, const char* caption, float y, float best) {
  LabelStyle style;
  style.size = 20;
  style.color = colors::muted;
  style.align = engine::Text::Align::Left;
  style.shadow = false;
  Label(world, std::string(caption) + "Label", entry, caption, top, {0.0f, y}, {200.0f, 26.0f}, style);
  auto& bar = Bar(world, std::string(caption) + "Bar", entry, top, {0.0f, y - 28.0f}, {200.0f, 18.0f});
  bar.maxValue = best > 0.0f ? best : 1.0f;
  return bar;
}

GameObject& PlaneEntry(World& world) {
  const auto& planes = config::GameData::Instance().planeData;
  float fastest = 0.0f;
  float richest = 0.0f;
  for (const auto& plane : planes) {
    fastest = std::max(fastest, plane.playerSpeed);
    richest = std::max(richest, static_cast<float>(plane.earning));
  }
  GameObject& entry = world.CreateObject("PlaneItem");
  Rect(entry).At(middle, {0.0f, 0.0f}, planeEntrySize);
  auto& frame = EntryFrame(entry, 1.0f);
  auto& button = entry.AddComponent<engine::Button>();
  button.targetGraphic = &frame;
  auto& info = entry.AddComponent<menus::PlaneItemInfo>();
  info.button = &button;
  info.selectedIMG = &frame;
  info.planeIMG = &Picture(world, "Picture", entry, "", top, {0.0f, -26.0f}, {180.0f, 180.0f});
  LabelStyle number;
  number.size = 36;
  number.color = colors::gold;
  number.align = engine::Text::Align::Left;
  info.counterText = &Label(world, "Number", entry, "1", topLeft, {22.0f, -14.0f}, {60.0f, 46.0f}, number);
  info.speedSlider = &Stat(world, entry, "SPEED", -214.0f, fastest);
  info.earningsSlider = &Stat(world, entry, "EARNINGS", -270.0f, richest);
  info.lockObj = &LockCover(world, entry, {0.0f, -18.0f}, {214.0f, 196.0f});
  info.notificationObj = &Badge(world, entry);
  return entry;
}

// A background or a trail colour: its picture, and its price under it.
GameObject& ItemEntry(World& world) {
  GameObject& entry = world.CreateObject("Item");
  Rect(entry).At(middle, {0.0f, 0.0f}, itemEntrySize);
  // A smaller frame corner on the smaller entry keeps the selected frame's
  // tick clear of the picture.
  auto& frame = EntryFrame(entry, 0.75f);
  auto& button = entry.AddComponent<engine::Button>();
  button.targetGraphic = &frame;
  auto& info = entry.AddComponent<menus::BGAndParticleItenInfo>();
  info.button = &button;
  info.selectedIMG = &frame;
  info.imageIMG = &Picture(world, "Picture", entry, "", top, {0.0f, -34.0f}, {132.0f, 132.0f});
  GameObject& price = Element(world, "Price", entry);
  Rect(price).At(bottom, {0.0f, 14.0f}, {150.0f, 44.0f});
  Picture(world, "CoinIcon", price, "art/icon_coin.svg", {0.0f, 0.5f}, {8.0f, 0.0f}, {38.0f, 38.0f});
  LabelStyle figure;
  figure.size = 32;
  figure.color = colors::gold;
  figure.align = engine::Text::Align::Left;
  info.points = &Label(world, "Points", price, "0", {0.0f, 0.5f}, {54.0f, 0.0f}, {96.0f, 42.0f}, figure);
  info.lockObj = &LockCover(world, entry, {0.0f, -28.0f}, {144.0f, 144.0f});
  return entry;
}

// A row of the hangar: its caption with a hint on what the row's entries
// cost, and a strip across the whole screen that scrolls the entries under
// a finger. Returns the row the entries are built into.
engine::Transform& HangarRow(World& world, GameObject& screen, const char* name, const char* caption,
                             const char* hint, float y, float height) {
  LabelStyle heading;
  heading.size = 36;
  heading.align = engine::Text::Align::Left;
  Label(world, std::string(name) + "Caption", screen, caption, topLeft, {36.0f, y}, {320.0f, 46.0f}, heading);
  LabelStyle note;
  note.size = 22;
  note.bold = false;
  note.color = colors::muted;
  note.align = engine::Text::Align::Right;
  Label(world, std::string(name) + "Hint", screen, hint, topRight, {-36.0f, y - 8.0f}, {340.0f, 34.0f}, note);

  GameObject& strip = Element(world, std::string(name) + "Strip", screen);
  auto& stripRect = Rect(strip);
  stripRect.anchorMin = {0.0f, 1.0f};
  stripRect.anchorMax = {1.0f, 1.0f};
  stripRect.pivot = {0.5f, 1.0f};
  stripRect.sizeDelta = {0.0f, height};
  stripRect.anchoredPosition = {0.0f, y - 50.0f};
  auto& scroll = strip.AddComponent<engine::ui::ScrollStrip>();

  GameObject& row = Element(world, std::string(name) + "Items", strip);
  auto& rowRect = Rect(row);
  rowRect.anchorMin = {0.0f, 0.0f};
  rowRect.anchorMax = {0.0f, 1.0f};
  rowRect.pivot = {0.0f, 0.5f};
  rowRect.sizeDelta = {0.0f, 0.0f};
  rowRect.anchoredPosition = {0.0f, 0.0f};
  auto& layout = row.AddComponent<engine::ui::LayoutGroup>();
  layout.spacing = {20.0f, 0.0f};
  layout.padding = {36.0f, 0.0f, 36.0f, 0.0f};
  layout.childAlignment = {0.0f, 0.5f};
  layout.fitContent = true;
  scroll.content = &rowRect;
  return row.transform();
}

// What a locked plane needs: its picture, the score that unlocks it and the
// best so far. It sits over the whole hangar and closes with its buttons.
void BuildUnlockPopup(World& world, GameObject& screen, menus::PlaneManager& manager, menus::PlaneZone& zone) {
  GameObject& popup = Element(world, "UnlockPopup", screen);
  popup.SetActive(false);
  zone.planeUnlockInfoObj = &popup;
  Veil(world, popup, {0.03f, 0.05f, 0.14f, 0.72f});
  GameObject& panel = Panel(world, "Panel", popup, middle, {0.0f, 0.0f}, {600.0f, 700.0f}, true).gameObject();
  LabelStyle title;
  title.size = 56;
  title.color = colors::gold;
  Label(world, "Title", panel, "LOCKED", top, {0.0f, -36.0f}, {400.0f, 80.0f}, title);
  Bind(RoundButton(world, "CloseButton", panel, "art/icon_close.svg", topRight, {-20.0f, -20.0f}, 84.0f), manager,
       &menus::PlaneManager::OnCloseUnlockPopupBtnClicked, "OnCloseUnlockPopupBtnClicked");
  zone.planeIMG = &Picture(world, "Plane", panel, "art/plane_0_select.svg", top, {0.0f, -120.0f}, {220.0f, 220.0f});
  LabelStyle message;
  message.size = 38;
  zone.messageTEXT = &Label(world, "Message", panel, "", top, {0.0f, -356.0f}, {540.0f, 54.0f}, message);

  LabelStyle caption;
  caption.size = 26;
  caption.color = colors::muted;
  caption.align = engine::Text::Align::Left;
  Label(world, "BestLabel", panel, "YOUR BEST", top, {-80.0f, -432.0f}, {300.0f, 36.0f}, caption);
  LabelStyle figure;
  figure.size = 36;
  figure.color = colors::gold;
  figure.align = engine::Text::Align::Right;
  zone.targetValueTEXT = &Label(world, "Progress", panel, "", top, {130.0f, -428.0f}, {200.0f, 44.0f}, figure);
  zone.slider = &Bar(world, "ProgressBar", panel, top, {0.0f, -480.0f}, {460.0f, 30.0f});

  Bind(MainButton(world, "OkButton", panel, "OK", "", bottom, {0.0f, 40.0f}, {300.0f, 104.0f}), manager,
       &menus::PlaneManager::OnCloseUnlockPopupBtnClicked, "OnCloseUnlockPopupBtnClicked");
}

// The hangar, over the main menu: the balance, three rows of entries rebuilt
// each time it opens, and the unlock pop-up. Its veil all but hides the main
// menu, leaving only a hint of its sky, so the rows read cleanly.
void BuildHangar(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& screen = Screen(world, "Hangar", canvas);
  auto& manager = screen.AddComponent<menus::PlaneManager>();
  auto& zone = screen.AddComponent<menus::PlaneZone>();
  out.hangar = &manager;
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.94f});

  Bind(RoundButton(world, "BackButton", screen, "art/icon_back.svg", topLeft, {28.0f, -36.0f}, 96.0f), manager,
       &menus::PlaneManager::OnBackBtnClicked, "OnBackBtnClicked");
  LabelStyle title;
  title.size = 60;
  title.color = colors::gold;
  title.align = engine::Text::Align::Left;
  Label(world, "Title", screen, "HANGAR", topLeft, {146.0f, -42.0f}, {320.0f, 90.0f}, title);
  zone.coinsText = &CoinFigure(world, screen, "Coins", topRight, {-28.0f, -48.0f}, {210.0f, 76.0f}, 42);

  zone.planeTransform = &HangarRow(world, screen, "Plane", "PLANES", "Unlocked by your best score", -160.0f, 370.0f);
  zone.bgTransform = &HangarRow(world, screen, "BG", "BACKGROUNDS", "Bought with coins", -604.0f, 252.0f);
  zone.particleTransform = &HangarRow(world, screen, "Particle", "TRAILS", "Bought with coins", -930.0f, 252.0f);
  zone.planeTemplate = PlaneEntry;
  zone.bgAndParticleTemplate = ItemEntry;
  zone.planeSelected = {entrySelectedArt};
  zone.planeUnSelected = {entryFrameArt};
  zone.bgSelected = {entrySelectedArt};
  zone.bgUnSelected = {entryFrameArt};

  BuildUnlockPopup(world, screen, manager, zone);
}

void BuildChallenges(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& screen = Screen(world, "Challenge", canvas);
  auto& manager = screen.AddComponent<menus::ChallangeManager>();
  auto& zone = screen.AddComponent<menus::ChallangeZone>();
  out.challenge = &manager;

  zone.bgIMG = &Backdrop(world, screen);
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.5f});
  Bind(RoundButton(world, "BackButton", screen, "art/icon_back.svg", topLeft, {28.0f, -36.0f}, 96.0f), manager,
       &menus::ChallangeManager::OnBackBtnClicked, "OnBackBtnClicked");
  LabelStyle title;
  title.size = 64;
  title.color = colors::gold;
  Label(world, "Title", screen, "CHALLENGES", top, {0.0f, -48.0f}, {440.0f, 90.0f}, title);
  LabelStyle subtitle;
  subtitle.size = 30;
  subtitle.bold = false;
  subtitle.color = {0.92f, 0.95f, 1.0f, 1.0f};
  Label(world, "Subtitle", screen, "Every win raises the goal and the prize", top, {0.0f, -150.0f}, {660.0f, 48.0f},
        subtitle);

  GameObject& cards = Element(world, "Cards", screen);
  Rect(cards).At(bottom, {0.0f, 120.0f}, {660.0f, 920.0f});
  auto& grid = cards.AddComponent<engine::ui::LayoutGroup>();
  grid.kind = engine::ui::LayoutGroup::Kind::Grid;
  grid.cellSize = {320.0f, 450.0f};
  grid.spacing = {20.0f, 20.0f};
  grid.columns = 2;

  struct Card {
    const char* name;
    const char* picture;
    const char* caption;
    const char* goal;
    void (menus::ChallangeManager::*handler)();
    const char* handlerName;
    engine::Ref<engine::Text> menus::ChallangeZone::*points;
  };
  const Card list[] = {
      {"TRIAL", "art/challenge_trail.svg", "TRIAL", "Survive the\ncountdown", &menus::ChallangeManager::OnTrialBtnClicked,
       "OnTrialBtnClicked", &menus::ChallangeZone::trialPoints},
      {"COUNTER", "art/challenge_counter.svg", "COUNTER", "Blow up the\nred mines", &menus::ChallangeManager::OnCounterBtnClicked,
       "OnCounterBtnClicked", &menus::ChallangeZone::counterPoints},
      {"WAVES", "art/challenge_waves.svg", "WAVES", "Make rockets\ncollide", &menus::ChallangeManager::OnWavesBtnClicked,
       "OnWavesBtnClicked", &menus::ChallangeZone::wavesPoints},
      {"ENEMIES", "art/challenge_enemies.svg", "ENEMIES", "Bring down the\nmotherships",
       &menus::ChallangeManager::OnEnamiesBtnClicked, "OnEnamiesBtnClicked", &menus::ChallangeZone::enamiesPoints},
  };
  for (const Card& card : list) {
    auto& face = Panel(world, std::string(card.name) + "Card", cards, middle, {0.0f, 0.0f}, {320.0f, 450.0f}, true);
    face.sliceScale = 0.7f;
    GameObject& object = face.gameObject();
    auto& button = object.AddComponent<engine::Button>();
    button.targetGraphic = &face;
    Bind(button, manager, card.handler, card.handlerName);
    Picture(world, "Picture", object, card.picture, top, {0.0f, -18.0f}, {200.0f, 200.0f});
    LabelStyle name;
    name.size = 44;
    Label(world, "Name", object, card.caption, top, {0.0f, -222.0f}, {280.0f, 56.0f}, name);
    LabelStyle goal;
    goal.size = 26;
    goal.bold = false;
    goal.color = colors::muted;
    Label(world, "Goal", object, card.goal, top, {0.0f, -280.0f}, {280.0f, 70.0f}, goal);
    zone.*card.points = &CoinFigure(world, object, "Reward", bottom, {0.0f, 24.0f}, {170.0f, 64.0f}, 36);
    (zone.*card.points)->color = colors::gold;
  }
}

void BuildResult(World& world, GameObject& canvas, MenuObjects& out, menus::GameOverAndCompleteZone*& zoneOut) {
  GameObject& screen = Screen(world, "Result", canvas);
  auto& manager = screen.AddComponent<menus::GameOverAndCompleteManager>();
  auto& zone = screen.AddComponent<menus::GameOverAndCompleteZone>();
  out.result = &manager;
  zoneOut = &zone;
  zone.trialSprite = {"art/challenge_trail.svg"};
  zone.counterSprite = {"art/challenge_counter.svg"};
  zone.waveSprite = {"art/challenge_waves.svg"};
  zone.enemiesSprite = {"art/challenge_enemies.svg"};

  // The panel stacks its groups top to bottom and fits them: the groups a
  // session does not show take no room, so free play gets a shorter panel.
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.55f});
  GameObject& panel = Panel(world, "Panel", screen, middle, {0.0f, -20.0f}, {660.0f, 900.0f}).gameObject();
  auto& stack = panel.AddComponent<engine::ui::LayoutGroup>();
  stack.kind = engine::ui::LayoutGroup::Kind::Vertical;
  stack.padding = {30.0f, 34.0f, 30.0f, 40.0f};
  stack.spacing = {0.0f, 26.0f};
  stack.childAlignment = {0.5f, 1.0f};
  stack.fitContent = true;

  LabelStyle status;
  status.size = 76;
  status.color = colors::gold;
  zone.gameStatus = &Label(world, "Status", panel, "FAILED", top, {0.0f, 0.0f}, {580.0f, 90.0f}, status);
  // The outcome fades in each time the result screen opens.
  auto& fade = zone.gameStatus->gameObject().AddComponent<framework::ColorTween2>();
  fade.target = zone.gameStatus.get();
  fade.alphaOnly = true;
  fade.gradient.SetKeys({{engine::Color::White(), 0.0f}}, {{0.0f, 0.0f}, {1.0f, 1.0f}});
  fade.initialDleay = 0.1f;
  fade.duration = 0.4f;

  // A challenge: its picture and name, with its level under them.
  GameObject& challenge = Element(world, "Challenge", panel);
  Rect(challenge).At(top, {0.0f, 0.0f}, {580.0f, 340.0f});
  zone.challangeObj = &challenge;
  zone.challangeIMG = &Picture(world, "Picture", challenge, "art/challenge_trail.svg", top, {0.0f, 0.0f}, {210.0f, 210.0f});
  LabelStyle name;
  name.size = 52;
  zone.challangeText = &Label(world, "Name", challenge, "", top, {0.0f, -214.0f}, {520.0f, 64.0f}, name);
  auto& level = Pill(world, "Level", challenge, bottom, {0.0f, 0.0f}, {240.0f, 64.0f});
  zone.challangeCounterObj = &level.gameObject();
  LabelStyle levelLabel;
  levelLabel.size = 28;
  levelLabel.color = colors::muted;
  levelLabel.align = engine::Text::Align::Left;
  Label(world, "LevelLabel", level.gameObject(), "LEVEL", {0.0f, 0.5f}, {28.0f, 0.0f}, {110.0f, 44.0f}, levelLabel);
  LabelStyle levelValue;
  levelValue.size = 38;
  levelValue.color = colors::gold;
  levelValue.align = engine::Text::Align::Right;
  zone.challangeCounterText =
      &Label(world, "LevelValue", level.gameObject(), "1", {1.0f, 0.5f}, {-28.0f, 0.0f}, {90.0f, 50.0f}, levelValue);

  // Free play: the score, big, and the best under it.
  GameObject& best = Element(world, "Score", panel);
  Rect(best).At(top, {0.0f, 0.0f}, {580.0f, 310.0f});
  zone.bestScoreObj = &best;
  LabelStyle caption;
  caption.size = 32;
  caption.color = colors::muted;
  Label(world, "ScoreLabel", best, "SCORE", top, {0.0f, -10.0f}, {400.0f, 46.0f}, caption);
  LabelStyle score;
  score.size = 150;
  zone.scoreText = &Label(world, "ScoreValue", best, "0", top, {0.0f, -56.0f}, {560.0f, 170.0f}, score);
  auto& bestPill = Pill(world, "Best", best, bottom, {0.0f, 0.0f}, {320.0f, 76.0f});
  Picture(world, "Star", bestPill.gameObject(), "art/icon_star.svg", {0.0f, 0.5f}, {14.0f, 0.0f}, {52.0f, 52.0f})
      .color = colors::gold;
  LabelStyle bestLabel;
  bestLabel.size = 30;
  bestLabel.color = colors::muted;
  bestLabel.align = engine::Text::Align::Left;
  Label(world, "BestLabel", bestPill.gameObject(), "BEST", {0.0f, 0.5f}, {76.0f, 0.0f}, {100.0f, 44.0f}, bestLabel);
  LabelStyle bestValue;
  bestValue.size = 42;
  bestValue.color = colors::gold;
  bestValue.align = engine::Text::Align::Right;
  zone.bestScoreText =
      &Label(world, "BestValue", bestPill.gameObject(), "0", {1.0f, 0.5f}, {-26.0f, 0.0f}, {130.0f, 56.0f}, bestValue);

  // The balance, and what a completed challenge pays into it.
  GameObject& coins = Element(world, "Coins", panel);
  Rect(coins).At(top, {0.0f, 0.0f}, {580.0f, 84.0f});
  zone.coinObj = &coins;
  zone.totalCoinText = &CoinFigure(world, coins, "Total", middle, {-50.0f, 0.0f}, {250.0f, 84.0f}, 46);
  LabelStyle earned;
  earned.size = 48;
  earned.color = colors::good;
  earned.align = engine::Text::Align::Left;
  zone.earnedCoinText = &Label(world, "Earned", coins, "+0", {0.5f, 0.5f}, {90.0f, 0.0f}, {150.0f, 70.0f}, earned);
  Rect(zone.earnedCoinText->gameObject()).Pivot({0.0f, 0.5f});

  // The next level of a completed challenge is the same mode played again.
  auto& next = MainButton(world, "NextButton", panel, "NEXT LEVEL", "art/icon_play.svg", top, {0.0f, 0.0f},
                          {440.0f, 124.0f});
  Bind(next, manager, &menus::GameOverAndCompleteManager::OnReplayBtnClicked, "OnReplayBtnClicked");
  zone.nextButtonObj = &next.gameObject();

  GameObject& buttons = Element(world, "Buttons", panel);
  Rect(buttons).At(top, {0.0f, 0.0f}, {600.0f, 136.0f});
  auto& row = buttons.AddComponent<engine::ui::LayoutGroup>();
  row.spacing = {16.0f, 0.0f};
  row.childAlignment = {0.5f, 1.0f};  // captions hang under the buttons
  zone.buttonsObj = &buttons;
  struct RoundAction {
    const char* name;
    const char* icon;
    const char* caption;
    void (menus::GameOverAndCompleteManager::*handler)();
    const char* handlerName;
  };
  const RoundAction actions[] = {
      {"HomeButton", "art/icon_home.svg", "HOME", &menus::GameOverAndCompleteManager::OnHomeBtnClicked,
       "OnHomeBtnClicked"},
      {"HangarButton", "art/icon_hangar.svg", "HANGAR", &menus::GameOverAndCompleteManager::OnPlaneBtnClicked,
       "OnPlaneBtnClicked"},
      {"ReplayButton", "art/icon_replay.svg", "REPLAY", &menus::GameOverAndCompleteManager::OnReplayBtnClicked,
       "OnReplayBtnClicked"},
      {"ShareButton", "art/icon_share.svg", "SHARE", &menus::GameOverAndCompleteManager::OnShareBtnClicked,
       "OnShareBtnClicked"},
      {"SettingsButton", "art/icon_settings.svg", "SETTINGS", &menus::GameOverAndCompleteManager::OnSettingBtnClicked,
       "OnSettingBtnClicked"},
  };
  LabelStyle small;
  small.size = 20;
  small.color = colors::muted;
  small.shadow = false;
  for (const RoundAction& action : actions) {
    auto& button = RoundButton(world, action.name, buttons, action.icon, middle, {0.0f, 0.0f}, 104.0f);
    Bind(button, manager, action.handler, action.handlerName);
    Label(world, "Caption", button.gameObject(), action.caption, bottom, {0.0f, -34.0f}, {120.0f, 30.0f}, small);
    if (action.handler == &menus::GameOverAndCompleteManager::OnPlaneBtnClicked)
      zone.planeNotificationObj = &Badge(world, button.gameObject());
  }
}

// The settings dialog: the vibration switch. It is the result screen's, but
// it sits over every screen, since the main menu opens it too.
void BuildSettings(World& world, GameObject& canvas, menus::GameOverAndCompleteManager& manager,
                   menus::GameOverAndCompleteZone& zone) {
  GameObject& screen = Screen(world, "Settings", canvas);
  zone.settingObj = &screen;
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.7f});
  GameObject& panel = Panel(world, "Panel", screen, middle, {0.0f, 0.0f}, {600.0f, 340.0f}, true).gameObject();
  LabelStyle title;
  title.size = 56;
  title.color = colors::gold;
  Label(world, "Title", panel, "SETTINGS", top, {0.0f, -36.0f}, {400.0f, 80.0f}, title);
  Bind(RoundButton(world, "CloseButton", panel, "art/icon_close.svg", topRight, {-20.0f, -20.0f}, 84.0f), manager,
       &menus::GameOverAndCompleteManager::OnHideSettingsBtnClicked, "OnHideSettingsBtnClicked");

  GameObject& line = Element(world, "Vibration", panel);
  Rect(line).At(middle, {0.0f, -40.0f}, {520.0f, 110.0f});
  Picture(world, "Icon", line, "art/icon_vibrate.svg", {0.0f, 0.5f}, {0.0f, 0.0f}, {76.0f, 76.0f});
  LabelStyle label;
  label.size = 38;
  label.align = engine::Text::Align::Left;
  Label(world, "Label", line, "VIBRATION", {0.0f, 0.5f}, {96.0f, 8.0f}, {250.0f, 50.0f}, label);
  LabelStyle hint;
  hint.size = 22;
  hint.bold = false;
  hint.color = colors::muted;
  hint.align = engine::Text::Align::Left;
  hint.shadow = false;
  Label(world, "Hint", line, "Buzz when a flight ends", {0.0f, 0.5f}, {96.0f, -32.0f}, {260.0f, 30.0f}, hint);

  // The switch: an invisible face to tap, and the two pictures the screen
  // shows one at a time.
  GameObject& toggle = Element(world, "Switch", line);
  Rect(toggle).At({1.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 78.0f});
  auto& face = toggle.AddComponent<engine::ui::Image>();
  face.color = engine::Color::Clear();
  auto& button = toggle.AddComponent<engine::Button>();
  button.targetGraphic = &face;
  Bind(button, manager, &menus::GameOverAndCompleteManager::OnVibrateBtnClicked, "OnVibrateBtnClicked");
  zone.vibrateIMG_ON = &Picture(world, "On", toggle, "art/toggle_on.svg", middle, {0.0f, 0.0f}, {150.0f, 78.0f})
                            .gameObject();
  zone.vibrateIMG_OFF = &Picture(world, "Off", toggle, "art/toggle_off.svg", middle, {0.0f, 0.0f}, {150.0f, 78.0f})
                             .gameObject();
  zone.vibrateIMG_OFF->SetActive(false);
}

}  // namespace

MenuObjects BuildMenus(World& world) {
  MenuObjects out;
  // The overlay camera draws after the world's, without clearing it.
  GameObject& overlay = world.CreateObject("UI Camera");
  auto& camera = overlay.AddComponent<engine::Camera>();
  camera.depth = 1;
  camera.clearFlags = engine::Camera::ClearMode::DepthOnly;
  // The overlay camera draws the user interface only, over the world camera's picture.
  camera.cullingMask = engine::Camera::LayerMask(engine::Camera::UiLayer);
  overlay.AddComponent<session::CameraOnTop>().uiCam = &camera;

  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<engine::ui::UiRect>().Stretch();
  auto& ui = canvas.AddComponent<engine::ui::Canvas>();
  ui.overlayCamera = &camera;
  canvas.AddComponent<menus::BackKey>();

  BuildHud(world, canvas, out);
  BuildMainMenu(world, canvas, out);
  BuildHangar(world, canvas, out);
  BuildChallenges(world, canvas, out);
  menus::GameOverAndCompleteZone* resultZone = nullptr;
  BuildResult(world, canvas, out, resultZone);
  BuildSettings(world, canvas, *out.result, *resultZone);
  return out;
}

}  // namespace scenes
