// The hangar: three scrolling rows of entries (planes, backgrounds, trail
// colours) and the unlock pop-up of a locked plane.

#include <algorithm>

#include "config/GameData.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollStrip.h"
#include "menus/BGAndParticleItenInfo.h"
#include "menus/PlaneItemInfo.h"
#include "menus/PlaneManager.h"
#include "menus/PlaneZone.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

namespace {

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
  const LabelStyle style{.size = 20, .color = colors::muted, .align = engine::Text::Align::Left, .shadow = false};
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
  const LabelStyle number{.size = 36, .color = colors::gold, .align = engine::Text::Align::Left};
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
  const LabelStyle figure{.size = 32, .color = colors::gold, .align = engine::Text::Align::Left};
  info.points = &Label(world, "Points", price, "0", {0.0f, 0.5f}, {54.0f, 0.0f}, {96.0f, 42.0f}, figure);
  info.lockObj = &LockCover(world, entry, {0.0f, -28.0f}, {144.0f, 144.0f});
  return entry;
}

// A row of the hangar: its caption with a hint on what the row's entries
// cost, and a strip across the whole screen that scrolls the entries under
// a finger. Returns the row the entries are built into.
engine::Transform& HangarRow(World& world, GameObject& screen, const char* name, const char* caption,
                             const char* hint, float y, float height) {
  const LabelStyle heading{.size = 36, .align = engine::Text::Align::Left};
  Label(world, std::string(name) + "Caption", screen, caption, topLeft, {36.0f, y}, {320.0f, 46.0f}, heading);
  const LabelStyle note{.size = 22, .bold = false, .color = colors::muted, .align = engine::Text::Align::Right};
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
  Veil(world, popup, colors::dialogVeil);
  GameObject& panel = Panel(world, "Panel", popup, middle, {0.0f, 0.0f}, {600.0f, 700.0f}, true).gameObject();
  const LabelStyle title{.size = 56, .color = colors::gold};
  Label(world, "Title", panel, "LOCKED", top, {0.0f, -36.0f}, {400.0f, 80.0f}, title);
  Bind(RoundButton(world, "CloseButton", panel, "art/icon_close.svg", topRight, {-20.0f, -20.0f}, 84.0f), manager,
       &menus::PlaneManager::OnCloseUnlockPopupBtnClicked, "OnCloseUnlockPopupBtnClicked");
  zone.planeIMG = &Picture(world, "Plane", panel, "art/plane_0_select.svg", top, {0.0f, -120.0f}, {220.0f, 220.0f});
  const LabelStyle message{.size = 38};
  zone.messageTEXT = &Label(world, "Message", panel, "", top, {0.0f, -356.0f}, {540.0f, 54.0f}, message);

  const LabelStyle caption{.size = 26, .color = colors::muted, .align = engine::Text::Align::Left};
  Label(world, "BestLabel", panel, "YOUR BEST", top, {-80.0f, -432.0f}, {300.0f, 36.0f}, caption);
  const LabelStyle figure{.size = 36, .color = colors::gold, .align = engine::Text::Align::Right};
  zone.targetValueTEXT = &Label(world, "Progress", panel, "", top, {130.0f, -428.0f}, {200.0f, 44.0f}, figure);
  zone.slider = &Bar(world, "ProgressBar", panel, top, {0.0f, -480.0f}, {460.0f, 30.0f});

  Bind(MainButton(world, "OkButton", panel, "OK", "", bottom, {0.0f, 40.0f}, {300.0f, 104.0f}), manager,
       &menus::PlaneManager::OnCloseUnlockPopupBtnClicked, "OnCloseUnlockPopupBtnClicked");
}

}  // namespace

// The hangar, over the main menu: the balance, three rows of entries rebuilt
// each time it opens, and the unlock pop-up. Its veil hides the main menu
// whole, so no ghost of its logo or plane shows between the rows.
void BuildHangar(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& screen = Screen(world, "Hangar", canvas);
  auto& manager = screen.AddComponent<menus::PlaneManager>();
  auto& zone = screen.AddComponent<menus::PlaneZone>();
  out.hangar = &manager;
  Veil(world, screen, colors::screenVeil);

  Bind(RoundButton(world, "BackButton", screen, "art/icon_back.svg", topLeft, {28.0f, -36.0f}, 96.0f), manager,
       &menus::PlaneManager::OnBackBtnClicked, "OnBackBtnClicked");
  const LabelStyle title{.size = 60, .color = colors::gold, .align = engine::Text::Align::Left};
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

}  // namespace scenes::panels
