#include "menus/PlaneManager.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/GameData.h"
#include "config/PrefsKey.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Canvas.h"
#include "framework/C.h"
#include "framework/Saturating.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"
#include "session/Sounds.h"

namespace menus {
namespace {

// The score that unlocks plane `index`: the best of flights at the usual
// pace, and for the first two planes the best of assisted flights too (an
// assisted flight never unlocks a plane above the second).
int UnlockScore(std::size_t index) {
  int best = config::PrefsKey::GetInt(config::PrefsKey::BEST_SCORE);
  if (index <= 1) best = std::max(best, config::PrefsKey::GetInt(config::PrefsKey::ASSISTED_BEST_SCORE));
  return best;
}

using config::BGAndParticleData;
using config::GameData;
using config::PrefsKey;

using ItemHandler = void (PlaneManager::*)(BGAndParticleItenInfo&);

// The selected entry of a row is chosen while the row is built, by firing
// its tap's listeners as if the player had made it, but without the tap's
// sound: opening the hangar sounds once, for the button that opened it, and
// a purchase sounds its own effect only, not the rows it rebuilds. A stored
// selection always names an unlocked entry, unless the lock list it is
// checked against was damaged: then a tap would buy that entry again, or
// open the pop-up of a plane, on merely opening the hangar. Such an entry is
// framed as selected (it is what the next session uses) and nothing is spent
// or shown.
template <class Entry>
void SelectWhileBuilding(Entry& entry, const engine::Sprite& selectedFrame, const char* key, const char* what) {
  if (!entry.isLock) {
    entry.button->RunListeners();
    return;
  }
  engine::Log::Warning(key, " names ", what, " ", entry.index,
                       ", which the saved lock list has locked; it is shown selected and not bought or unlocked again");
  entry.selectedIMG->sprite = selectedFrame;
}

// One row of backgrounds or trail colours (Algorithms of the hangar, steps
// 6 and 7). Trail colours share a white swatch, tinted with their colour.
void BuildItemRow(PlaneManager& manager, PlaneZone& z, engine::Transform& row,
                  const std::vector<BGAndParticleData>& catalogue, std::vector<engine::Ref<BGAndParticleItenInfo>>& list,
                  ItemHandler handler, const char* handlerName, const char* selectedKey, bool tint) {
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const BGAndParticleData& item = catalogue[i];
    engine::GameObject& object = manager.world().Instantiate(z.bgAndParticleTemplate, &row);
    BGAndParticleItenInfo& entry = Must(object.GetComponent<BGAndParticleItenInfo>());
    entry.imageIMG->sprite = item.selectSprite;
    if (tint) entry.imageIMG->color = item.particleColor;
    entry.points->text = std::to_string(item.points);
    entry.lockObj->SetActive(item.isLock);
    entry.isLock = item.isLock;
    entry.index = static_cast<int>(i);
    entry.button->AddListener(
        [owner = engine::Ref<PlaneManager>(&manager), self = engine::Ref<BGAndParticleItenInfo>(&entry), handler] {
          ((*owner).*handler)(*self);
        },
        handlerName);
    list.emplace_back(&entry);
    if (entry.index == PrefsKey::GetInt(selectedKey))
      SelectWhileBuilding(entry, z.bgSelected, selectedKey, tint ? "trail colour" : "background");
  }
}

// Buying or choosing a background or a trail colour (steps 4 and 5).
// Returns after a purchase has rebuilt the hangar or a choice was stored;
// a locked item the balance does not cover changes nothing.
// What a tap on something the balance cannot pay for says, beside the
// refusal's sound: "Need 18 more coins".
std::string NeedMoreCoins(int missing) {
  return "Need " + std::to_string(missing) + (missing == 1 ? " more coin" : " more coins");
}

void ChooseItem(PlaneManager& manager, PlaneZone& z, BGAndParticleItenInfo& entry,
                const std::vector<BGAndParticleData>& catalogue, std::vector<engine::Ref<BGAndParticleItenInfo>>& list,
                void (*unlock)(int), const char* selectedKey) {
  if (entry.isLock) {
    // While another copy of the game writes the save, what this copy buys
    // would be dropped when it quits, coins and all: nothing is sold here
    // until that copy has quit and this one saves again.
    if (engine::PrefStore::Get().Status().guest) {
      session::Sounds::PlayUi(session::Sounds::Denied);
      if (auto* canvas = engine::ui::Canvas::Find(manager.world())) canvas->ShowMessage(PlaneManager::CantBuyShared);
      return;
    }
    int balance = PrefsKey::GetCoins();
    int price = catalogue.at(static_cast<std::size_t>(entry.index)).points;
    if (balance < price) {
      session::Sounds::PlayUi(session::Sounds::Denied);
      if (auto* canvas = engine::ui::Canvas::Find(manager.world())) canvas->ShowMessage(NeedMoreCoins(framework::Saturate(std::int64_t{price} - balance)));
      return;
    }
    session::Sounds::PlayUi(session::Sounds::Buy);
    // Paid, unlocked and chosen as one change (with the selections the
    // rebuilt hangar stores again): no moment of quitting keeps the coins
    // paid for an item still locked.
    PrefsKey::Transaction purchase;
    PrefsKey::SetCoins(balance - price);
    unlock(entry.index);
    PrefsKey::SetInt(entry.index, selectedKey);
    manager.PopulateList();
    return;
  }
  for (auto& other : list) other->selectedIMG->sprite = z.bgUnSelected;
  entry.selectedIMG->sprite = z.bgSelected;
  PrefsKey::SetInt(entry.index, selectedKey);
}

}  // namespace

void PlaneZone::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Text("coinsText", coinsText.get());
  visitor.Object("planeTransform", planeTransform ? &planeTransform->gameObject() : nullptr);
  visitor.Object("bgTransform", bgTransform ? &bgTransform->gameObject() : nullptr);
  visitor.Object("particleTransform", particleTransform ? &particleTransform->gameObject() : nullptr);
  visitor.Object("planeUnlockInfoObj", planeUnlockInfoObj.get());
  visitor.Object("planeIMG", planeIMG ? &planeIMG->gameObject() : nullptr);
  visitor.Text("messageTEXT", messageTEXT.get());
  visitor.Text("targetValueTEXT", targetValueTEXT.get());
  visitor.Object("slider", slider ? &slider->gameObject() : nullptr);
}

void PlaneManager::OnShown() { PopulateList(); }

void PlaneManager::SetLockedData() {
  GameData& data = GameData::Instance();
  // The lock lists read at least as long as their catalogues; anything
  // beyond a catalogue's end is ignored.
  const std::vector<bool> planes = PrefsKey::GetLockedPlane();
  for (std::size_t i = 0; i < data.planeData.size(); ++i) data.planeData[i].isLock = planes.at(i);
  for (int j : PrefsKey::GetPlaneNotificationIndex()) {
    engine::Log::Info(">>>>>>>", j);
    data.planeData.at(static_cast<std::size_t>(j)).isShowNotification = true;
  }
  const std::vector<bool> backgrounds = PrefsKey::GetLockedBG();
  for (std::size_t b = 0; b < data.bgData.size(); ++b) data.bgData[b].isLock = backgrounds.at(b);
  const std::vector<bool> colours = PrefsKey::GetLockedParticle();
  for (std::size_t c = 0; c < data.particleData.size(); ++c) data.particleData[c].isLock = colours.at(c);
}

void PlaneManager::PopulateList() {
  PlaneZone& z = Must(mZone());
  GameData& data = GameData::Instance();
  SetLockedData();
  CheckForPlaneUnlocked();
  SetLockedData();

  z.planeItemInfoList.clear();
  z.bgItemInfoList.clear();
  z.particleItemInfoList.clear();
  z.coinsText->text = std::to_string(PrefsKey::GetCoins());
  // The old entries stay until the end of the frame; the lists and the new
  // entries are what counts from here on.
  framework::C::ClearAllChilds(*z.planeTransform);
  framework::C::ClearAllChilds(*z.bgTransform);
  framework::C::ClearAllChilds(*z.particleTransform);

  for (std::size_t i = 0; i < data.planeData.size(); ++i) {
    const config::PlaneData& plane = data.planeData[i];
    engine::GameObject& object = world().Instantiate(z.planeTemplate, z.planeTransform.get());
    PlaneItemInfo& entry = Must(object.GetComponent<PlaneItemInfo>());
    entry.planeIMG->sprite = plane.selectPaneSprite;
    entry.counterText->text = std::to_string(i + 1);
    entry.speedSlider->value = plane.playerSpeed;
    entry.earningsSlider->value = static_cast<float>(plane.earning);
    entry.lockObj->SetActive(plane.isLock);
    entry.notificationObj->SetActive(plane.isShowNotification);
    entry.isLock = plane.isLock;
    entry.index = static_cast<int>(i);
    entry.button->AddListener(
        [owner = engine::Ref<PlaneManager>(this), self = engine::Ref<PlaneItemInfo>(&entry)] {
          owner->OnPlaneItemBtnClicked(*self);
        },
        "OnPlaneItemBtnClicked");
    z.planeItemInfoList.emplace_back(&entry);
    if (entry.index == PrefsKey::GetInt(PrefsKey::SELECTED_PLANE_KEY))
      SelectWhileBuilding(entry, z.planeSelected, PrefsKey::SELECTED_PLANE_KEY, "plane");
  }
  BuildItemRow(*this, z, *z.bgTransform, data.bgData, z.bgItemInfoList, &PlaneManager::OnBGItenBtnClicked,
               "OnBGItenBtnClicked", PrefsKey::SELECTED_BG_KEY, /*tint=*/false);
  BuildItemRow(*this, z, *z.particleTransform, data.particleData, z.particleItemInfoList,
               &PlaneManager::OnParticleItenBtnClicked, "OnParticleItenBtnClicked", PrefsKey::SELECTED_PARTICLE_KEY,
               /*tint=*/true);
}

void PlaneManager::OnPlaneItemBtnClicked(PlaneItemInfo& planeItemInfo) {
  PlaneZone& z = Must(mZone());
  GameData& data = GameData::Instance();
  engine::Log::Info(planeItemInfo.isLock ? "True" : "False", ":", planeItemInfo.index);
  if (planeItemInfo.isLock) {
    int best = UnlockScore(static_cast<std::size_t>(planeItemInfo.index));
    if (best < data.planeData.at(static_cast<std::size_t>(planeItemInfo.index)).points)
      SetPlaneUnlockInfoPoopup(planeItemInfo.index);
  } else {
    for (auto& entry : z.planeItemInfoList) entry->selectedIMG->sprite = z.planeUnSelected;
    planeItemInfo.selectedIMG->sprite = z.planeSelected;
    ClearPlaneNotification(planeItemInfo);
    PrefsKey::SetInt(planeItemInfo.index, PrefsKey::SELECTED_PLANE_KEY);
  }
  SessionZone().mainMenuManager->SetData();
}

void PlaneManager::OnBGItenBtnClicked(BGAndParticleItenInfo& bGAndParticleItemInfo) {
  PlaneZone& z = Must(mZone());
  ChooseItem(*this, z, bGAndParticleItemInfo, GameData::Instance().bgData, z.bgItemInfoList, &PrefsKey::SetLockedBG,
             PrefsKey::SELECTED_BG_KEY);
  SessionZone().mainMenuManager->SetData();
}

void PlaneManager::OnParticleItenBtnClicked(BGAndParticleItenInfo& bGAndParticleItemInfo) {
  // The main menu does not show the trail colour, so it is left alone.
  PlaneZone& z = Must(mZone());
  ChooseItem(*this, z, bGAndParticleItemInfo, GameData::Instance().particleData, z.particleItemInfoList,
             &PrefsKey::SetLockedParticle, PrefsKey::SELECTED_PARTICLE_KEY);
}

void PlaneManager::OnBackBtnClicked() {
  SessionZone().mainMenuManager->CheckForPlaneNotification();
  gameObject().SetActive(false);
}

void PlaneManager::CheckForPlaneUnlocked() {
  // The planes unlocked and the list of them to show are saved as one change.
  PrefsKey::Transaction unlocking;
  GameData& data = GameData::Instance();
  std::vector<int> unlocked;
  for (std::size_t i = 0; i < data.planeData.size(); ++i) {
    config::PlaneData& plane = data.planeData[i];
    int best = UnlockScore(i);
    if (best >= plane.points && plane.isLock) {
      engine::Log::Info(i, ":", best, ":", plane.points);
      PrefsKey::SetLockedPlane(static_cast<int>(i));
      unlocked.push_back(static_cast<int>(i));
      plane.isShowNotification = true;
    }
  }
  // The planes unlocked by this pass replace the stored list. Planes marked
  // by an earlier pass and not yet looked at keep their marks for the rest
  // of this run (the first SetLockedData set them) but not after a restart.
  if (!unlocked.empty()) {
    PrefsKey::SetPlaneNotificationIndex(unlocked);
    session::Sounds::PlayUi(session::Sounds::Unlock);
  }
}

bool PlaneManager::GetPlaneNotification() {
  SetLockedData();
  const auto& planes = GameData::Instance().planeData;
  return std::any_of(planes.begin(), planes.end(), [](const config::PlaneData& p) { return p.isShowNotification; });
}

void PlaneManager::ClearPlaneNotification(PlaneItemInfo& entry) {
  GameData::Instance().planeData.at(static_cast<std::size_t>(entry.index)).isShowNotification = false;
  std::vector<int> waiting = PrefsKey::GetPlaneNotificationIndex();
  if (auto it = std::find(waiting.begin(), waiting.end(), entry.index); it != waiting.end()) {
    engine::Log::Info("Removing Item=", entry.index);
    waiting.erase(it);
  }
  PrefsKey::SetPlaneNotificationIndex(waiting);
  entry.notificationObj->SetActive(false);
}

void PlaneManager::SetPlaneUnlockInfoPoopup(int planeIndex) {
  PlaneZone& z = Must(mZone());
  const config::PlaneData& plane = GameData::Instance().planeData.at(static_cast<std::size_t>(planeIndex));
  int threshold = plane.points;
  int best = UnlockScore(static_cast<std::size_t>(planeIndex));
  z.planeIMG->sprite = plane.selectPaneSprite;
  z.messageTEXT->text = "Score from " + std::to_string(threshold) + " or more";
  z.targetValueTEXT->text = std::to_string(best) + "/" + std::to_string(threshold);
  z.slider->minValue = 0.0f;
  z.slider->maxValue = static_cast<float>(threshold);
  z.slider->value = static_cast<float>(best);
  z.planeUnlockInfoObj->SetActive(true);
}

void PlaneManager::OnCloseUnlockPopupBtnClicked() { Must(mZone()).planeUnlockInfoObj->SetActive(false); }

}  // namespace menus
