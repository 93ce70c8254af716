// The hangar through the headless driver, on the packaged catalogue (planes
// unlocked at best scores 0, 80, 130, 180 and 220; backgrounds priced 0, 12,
// 30, 60 and 100; trail colours 0, 8, 20, 40 and 70): a fresh install,
// buying, choosing, the unlock pop-up, planes unlocking by best score with
// their new-plane marks and badges, the frames a rebuild leaves, and real
// drags and taps on the scrolling rows.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/ScrollStrip.h"
#include "menus/MainMenuZone.h"
#include "menus/PlaneManager.h"
#include "menus/PlaneZone.h"
#include "session/GamePlayManager.h"

namespace {

using nlohmann::json;

// The helpers look at the hangar from two sides. Text, Shown, Stored and Pref read a Dump
// snapshot, while Zone, Menu and the frame helpers read the live components. A snapshot does not
// follow later commands, so tests dump again after each Run they want to check.
class HangarTest : public DriverFixture {
 protected:
  // The component is looked up at each call and dereferenced without a check, so a test needs a
  // world that holds one.
  menus::PlaneZone& Zone() { return *world.FindComponent<menus::PlaneZone>(true); }
  menus::MainMenuZone& Menu() { return *world.FindComponent<menus::MainMenuZone>(true); }
  const config::GameData& Data() { return config::GameData::Instance(); }

  // Opens the hangar from the main menu; a frame later the entries of any
  // earlier opening are gone.
  void Open() { Run("press OnPlaneBtnCLicked\nframes 1"); }
  void Back() { Run("press OnBackBtnClicked\nframes 1"); }
  // Closing and opening again makes the hangar fill its rows from the store, which is how values
  // changed with pref-set while it was open reach the entries.
  void Reopen() {
    Back();
    Open();
  }

  // Which entries of a row wear the selected frame.
  template <class List>
  std::vector<bool> Selected(const List& list, const engine::Sprite& selectedFrame) {
    // One flag per entry in row order. Comparing the whole vector with Only(i) checks three things
    // at once: entry i is framed, no other entry is, and the row has five entries.
    std::vector<bool> selected;
    for (const auto& entry : list) selected.push_back(entry->selectedIMG->sprite == selectedFrame);
    return selected;
  }
  std::vector<bool> PlaneFrames() { return Selected(Zone().planeItemInfoList, Zone().planeSelected); }
  std::vector<bool> BGFrames() { return Selected(Zone().bgItemInfoList, Zone().bgSelected); }
  // Trail colours are compared with bgSelected because the background and trail rows share one
  // frame sprite; only planes have their own.
  std::vector<bool> ParticleFrames() { return Selected(Zone().particleItemInfoList, Zone().bgSelected); }
  // Only(2) gives false, false, true, false, false. The index must be 0 to 4, as the write is
  // unchecked.
  static std::vector<bool> Only(int index) {
    std::vector<bool> out(5, false);
    out[static_cast<std::size_t>(index)] = true;
    return out;
  }

  static std::string Text(const json& d, const std::string& field) { return d["texts"][field]; }
  static bool Shown(const json& d, const std::string& field) { return d["objects"][field]; }
  // Absence has to be tested with contains: indexing a const json object with a key it lacks is
  // undefined. Pref is therefore only for keys that are known to be in the snapshot.
  static bool Stored(const json& d, const std::string& key) { return d["prefs"].contains(key); }
  static json Pref(const json& d, const std::string& key) { return d["prefs"][key]; }
  // Builds the dump's name for a field of a row entry: row "BGItems", 2 and "lockObj" give
  // "BGItems[2].lockObj".
  static std::string Entry(const char* row, int i, const char* field) {
    return std::string(row) + "[" + std::to_string(i) + "]." + field;
  }

  // A real press at a screen point (origin bottom-left), moved by `dx`
  // over a few frames before it is let go.
  void Drag(glm::vec2 at, float dx) {
    // Pointer commands count y from the top of a 1280-high screen, while ScreenRect counts from
    // the bottom, so y is flipped: 200 becomes 1080.
    auto point = [](glm::vec2 p) { return std::to_string(p.x) + " " + std::to_string(1280.0f - p.y); };
    Run("pointer down " + point(at) + "\nframes 1");
    // The move is cut into four quarters with a frame after each, so the row sees a drag in
    // progress instead of one jump. A dx of -250 visits -62.5, -125, -187.5 and -250; a dx of 0
    // never leaves the point and so counts as a tap.
    for (int step = 1; step <= 4; ++step) Run("pointer move " + point(at + glm::vec2(dx * step / 4.0f, 0.0f)) + "\nframes 1");
    Run("pointer up\nframes 1");
  }
  // The centre is where the entry is at the moment of the call. After a scroll or a rebuild it
  // must be asked for again, or the press lands on the old place.
  glm::vec2 Centre(engine::Component& entry) {
    return entry.gameObject().GetComponent<engine::ui::UiRect>()->ScreenRect().center();
  }
};

TEST_F(HangarTest, AFreshInstallShowsPlaneOneSelectedTheOthersLockedAndEveryPrice) {
  Open();
  json d = Dump();
  EXPECT_TRUE(d["screens"]["hangar"]);
  EXPECT_TRUE(d["screens"]["mainMenu"]) << "the hangar opens over the menu";
  EXPECT_EQ(Text(d, "PlaneZone.coinsText"), "0");
  EXPECT_FALSE(Shown(d, "PlaneZone.planeUnlockInfoObj"));

  menus::PlaneZone& z = Zone();
  ASSERT_EQ(z.planeItemInfoList.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const auto& entry = *z.planeItemInfoList[static_cast<std::size_t>(i)];
    const config::PlaneData& plane = Data().planeData[static_cast<std::size_t>(i)];
    EXPECT_EQ(entry.index, i);
    EXPECT_EQ(Text(d, Entry("PlaneItemInfo", i, "counterText")), std::to_string(i + 1));
    // Plane 0 needs a best score of 0, so it alone is open with nothing stored.
    EXPECT_EQ(entry.isLock, i != 0) << "plane " << i;
    EXPECT_EQ(Shown(d, Entry("PlaneItemInfo", i, "lockObj")), i != 0) << "plane " << i;
    EXPECT_FALSE(Shown(d, Entry("PlaneItemInfo", i, "notificationObj"))) << "plane " << i;
    EXPECT_EQ(entry.planeIMG->sprite, plane.selectPaneSprite);
    EXPECT_FLOAT_EQ(entry.speedSlider->value, plane.playerSpeed);
    EXPECT_FLOAT_EQ(entry.earningsSlider->value, static_cast<float>(plane.earning));
  }
  EXPECT_EQ(PlaneFrames(), Only(0));

  struct Row {
    const char* name;
    // The lists are held by reference to the live rows, so this table is only good while the zone
    // keeps them; nothing in this test rebuilds a row between filling it and reading it.
    const std::vector<engine::Ref<menus::BGAndParticleItenInfo>>& list;
    const std::vector<config::BGAndParticleData>& catalogue;
    std::vector<const char*> prices;
  };
  const Row rows[] = {{"BGItems", z.bgItemInfoList, Data().bgData, {"0", "12", "30", "60", "100"}},
                      {"ParticleItems", z.particleItemInfoList, Data().particleData, {"0", "8", "20", "40", "70"}}};
  for (const Row& row : rows) {
    ASSERT_EQ(row.list.size(), 5u) << row.name;
    for (int i = 0; i < 5; ++i) {
      const auto& entry = *row.list[static_cast<std::size_t>(i)];
      EXPECT_EQ(Text(d, Entry(row.name, i, "points")), row.prices[static_cast<std::size_t>(i)]) << row.name << i;
      EXPECT_EQ(entry.isLock, i != 0) << row.name << i;
      EXPECT_EQ(Shown(d, Entry(row.name, i, "lockObj")), i != 0) << row.name << i;
      EXPECT_EQ(entry.imageIMG->sprite, row.catalogue[static_cast<std::size_t>(i)].selectSprite);
    }
  }
  EXPECT_EQ(BGFrames(), Only(0));
  EXPECT_EQ(ParticleFrames(), Only(0));
  EXPECT_EQ(z.particleItemInfoList[3]->imageIMG->color, Data().particleData[3].particleColor)
      << "trail swatches wear their colour";

  // Opening the hangar works out locks and reads the best score, yet with nothing newly unlocked
  // it must leave these keys unwritten, so that a fresh save stays fresh.
  for (const char* key : {"LOCKED_PLANE_KEY", "LOCKED_BG_KEY", "LOCKED_PARTICLE_KEY", "BEST_SCORE"})
    EXPECT_FALSE(Stored(d, key)) << key << " is not written by looking";
  Back();
  EXPECT_FALSE(Shown(Dump(), "MainMenuZone.planeNotificationObj"));
}

TEST_F(HangarTest, ABackgroundOneCoinShortStaysLockedAndOneAtExactlyTheBalanceIsBought) {
  // The price of background 1 is 12, so 11 is the largest balance that must be refused.
  Run("pref-set COIN_KEY 11");
  Open();
  // Kept only to compare addresses: a purchase rebuilds the row with new entries, so the same
  // pointer afterwards means no rebuild took place.
  const menus::BGAndParticleItenInfo* before = Zone().bgItemInfoList[1].get();
  Run("press OnBGItenBtnClicked 1\nframes 1");
  json d = Dump();
  EXPECT_EQ(Pref(d, "COIN_KEY"), 11);
  EXPECT_FALSE(Stored(d, "LOCKED_BG_KEY"));
  EXPECT_EQ(Pref(d, "SELECTED_BG_KEY"), 0);
  EXPECT_EQ(Zone().bgItemInfoList[1].get(), before) << "nothing was rebuilt";
  EXPECT_TRUE(Shown(d, "BGItems[1].lockObj"));
  EXPECT_EQ(BGFrames(), Only(0));

  // Background 2 costs exactly 30, which checks that a balance equal to the price is enough and
  // leaves 0.
  Run("pref-set COIN_KEY 30\npress OnBGItenBtnClicked 2\nframes 1");
  d = Dump();
  EXPECT_EQ(Pref(d, "COIN_KEY"), 0);
  // The list holds one flag per background, true for locked. Index 0 was open by default and index
  // 2 has just been bought; the keys of the other two rows must stay unwritten.
  EXPECT_EQ(Pref(d, "LOCKED_BG_KEY"), "[false,true,false,true,true]");
  EXPECT_EQ(Pref(d, "SELECTED_BG_KEY"), 2);
  EXPECT_FALSE(Stored(d, "LOCKED_PLANE_KEY"));
  EXPECT_FALSE(Stored(d, "LOCKED_PARTICLE_KEY"));
  EXPECT_EQ(Text(d, "PlaneZone.coinsText"), "0");
  EXPECT_FALSE(Zone().bgItemInfoList[2]->isLock);
  EXPECT_FALSE(Shown(d, "BGItems[2].lockObj"));
  EXPECT_EQ(BGFrames(), Only(2));
  // A rebuild that left the old entries in place would show ten children here. The frame run after
  // the press gives them time to go.
  EXPECT_EQ(Zone().bgTransform->childCount(), 5) << "the old entries went at the end of the frame";
  EXPECT_EQ(Menu().bgIMG->texture, Data().bgData[2].gameTexture) << "the menu under the hangar shows it at once";
  EXPECT_EQ(Text(d, "MainMenuZone.coinsText"), "0");
}

// A tap on what the balance cannot pay for says how far off it is, beside
// the refusal's sound, and buys nothing.
TEST_F(HangarTest, TappingWhatYouCannotAffordSaysHowManyCoinsAreMissing) {
  struct Case {
    int balance;
    const char* press;
    const char* says;
  };
  // Each message is price minus balance: 12 - 11 = 1 takes the singular, 100 - 12 = 88, 20 - 0 =
  // 20. In the last case 100 less the lowest int is 2147483748, more than an int holds, so the
  // text stops at 2147483647. That lowest int is written as a subtraction because 2147483648 alone
  // does not fit an int.
  const Case cases[] = {
      {11, "press OnBGItenBtnClicked 1", "Need 1 more coin"},
      {12, "press OnBGItenBtnClicked 4", "Need 88 more coins"},
      {0, "press OnParticleItenBtnClicked 2", "Need 20 more coins"},
      {-2147483647 - 1, "press OnBGItenBtnClicked 4", "Need 2147483647 more coins"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    // The balance changes while the hangar stays open, so the refusal has to work from the stored
    // balance at the time of the tap.
    Run("pref-set COIN_KEY " + std::to_string(c.balance) + "\n" + c.press + "\nframes 1");
    engine::GameObject* shown = world.Find("MessageText");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeInHierarchy());
    EXPECT_EQ(shown->GetComponent<engine::Text>()->text, c.says);
    json d = Dump();
    EXPECT_EQ(Pref(d, "COIN_KEY"), c.balance);
    EXPECT_FALSE(Stored(d, "LOCKED_BG_KEY"));
    EXPECT_FALSE(Stored(d, "LOCKED_PARTICLE_KEY"));
  }
  Run("advance 2.5");
  engine::GameObject* gone = world.Find("MessageText");
  // Either outcome is accepted, since the message may be removed from the world or merely hidden.
  EXPECT_TRUE(!gone || !gone->activeInHierarchy()) << "the message goes by itself";
}

// The coins paid, the lock list and the selection are one commit: no moment
// of quitting keeps the coins paid for an item still locked.
TEST_F(HangarTest, APurchaseIsSavedAsOneCommit) {
  for (const char* press : {"OnBGItenBtnClicked 1", "OnParticleItenBtnClicked 1"}) {
    Run("pref-set COIN_KEY 200");
    Open();
    // Counted after the balance is set and the hangar is open, so that only commits made by the
    // press and its frame are in the difference.
    const auto commits = engine::PrefStore::CommitCount();
    Run(std::string("press ") + press + "\nframes 1");
    EXPECT_EQ(engine::PrefStore::CommitCount(), commits + 1) << press;
    // Shows that the single commit really was a purchase: 200 falls to 188 for the background, and
    // to 192 for the trail colour.
    EXPECT_LT(Pref(Dump(), "COIN_KEY"), 200) << press;
    Back();
  }
}

// A second copy of the game, on a save another copy writes, holds what it
// changes in memory only and drops it when the first quits: it sells
// nothing, says why, and takes nothing. Once the first copy has quit and
// this one saves again, the same tap buys.
TEST_F(HangarTest, ASecondCopyOnTheSameSaveSellsNothingUntilTheFirstCopyQuits) {
  Run("pref-set COIN_KEY 200\nframes 1");
  auto& store = engine::PrefStore::Get();
  // The store must let go of its own lock first, otherwise the flock below could not be taken.
  store.Close();
  // The first copy: it holds the save folder's lock as a running game does.
  const int first = ::open((prefsDir / engine::PrefStore::LockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A flock belongs to the open file, not to the process, so this second descriptor shuts the
  // store out just as another running copy would. LOCK_NB makes a lock that is still held fail at
  // once instead of hanging the test.
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
  // Setting the directory again makes the store try for the lock, find it taken and become a
  // guest.
  store.SetDirectory(prefsDir);
  ASSERT_TRUE(store.Status().guest);
  Open();
  // 200 coins would pay for either item, 12 for the background and 70 for the trail colour, so the
  // refusal can only come from the shared save.
  for (const char* press : {"OnBGItenBtnClicked 1", "OnParticleItenBtnClicked 4"}) {
    SCOPED_TRACE(press);
    const auto commits = engine::PrefStore::CommitCount();
    Run(std::string("press ") + press + "\nframes 1");
    engine::GameObject* shown = world.Find("MessageText");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeInHierarchy());
    EXPECT_EQ(shown->GetComponent<engine::Text>()->text, menus::PlaneManager::CantBuyShared);
    json d = Dump();
    EXPECT_EQ(Pref(d, "COIN_KEY"), 200);
    EXPECT_FALSE(Stored(d, "LOCKED_BG_KEY"));
    EXPECT_FALSE(Stored(d, "LOCKED_PARTICLE_KEY"));
    EXPECT_EQ(Text(d, "PlaneZone.coinsText"), "200");
    EXPECT_TRUE(Zone().bgItemInfoList[1]->isLock);
    EXPECT_TRUE(Zone().particleItemInfoList[4]->isLock);
    EXPECT_EQ(engine::PrefStore::CommitCount(), commits);
  }
  // Choosing what is already unlocked is still allowed.
  Run("press OnBGItenBtnClicked 0\nframes 1");
  // Background 0 is open from the start, so tapping it is a choice and not a purchase, and the
  // guest state does not stand in its way.
  EXPECT_EQ(BGFrames(), Only(0));

  ::close(first);
  // Closing the descriptor frees the lock, but the store takes over in its own time, so the test
  // asks every 20 ms for up to five seconds. The steady clock keeps a change of system time from
  // stretching or cutting the wait.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!store.Status().saving && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The loop also ends when time runs out, so this tells a takeover from a timeout before anything
  // is bought.
  ASSERT_TRUE(store.Status().saving);
  EXPECT_FALSE(store.ValuesLost()) << "nothing was bought to be dropped";
  Run("press OnBGItenBtnClicked 1\nframes 1");
  json d = Dump();
  // 200 less the 12 of background 1. The two refused taps took nothing, or the balance would be
  // lower.
  EXPECT_EQ(Pref(d, "COIN_KEY"), 188);
  EXPECT_EQ(Pref(d, "LOCKED_BG_KEY"), "[false,false,true,true,true]");
  EXPECT_EQ(BGFrames(), Only(1));
}

TEST_F(HangarTest, BuyingATrailColourStoresItRebuildsAndLeavesTheMenuAlone) {
  Run("pref-set COIN_KEY 35");
  Open();
  const menus::BGAndParticleItenInfo* before = Zone().particleItemInfoList[2].get();
  Run("press OnParticleItenBtnClicked 2\nframes 1");
  json d = Dump();
  // The colour costs 20, so 35 leaves 15.
  EXPECT_EQ(Pref(d, "COIN_KEY"), 15);
  EXPECT_EQ(Pref(d, "LOCKED_PARTICLE_KEY"), "[false,true,false,true,true]");
  EXPECT_EQ(Pref(d, "SELECTED_PARTICLE_KEY"), 2);
  EXPECT_FALSE(Stored(d, "LOCKED_BG_KEY"));
  EXPECT_NE(Zone().particleItemInfoList[2].get(), before) << "rebuilt";
  EXPECT_FALSE(Zone().particleItemInfoList[2]->isLock);
  EXPECT_FALSE(Shown(d, "ParticleItems[2].lockObj"));
  EXPECT_EQ(ParticleFrames(), Only(2));
  EXPECT_EQ(Text(d, "PlaneZone.coinsText"), "15");
  // A trail colour is not part of the menu's picture, so its background and plane must be those of
  // the untouched selections, both 0.
  EXPECT_EQ(Menu().bgIMG->texture, Data().bgData[0].gameTexture);
  EXPECT_EQ(Menu().planeIMG->sprite, Data().planeData[0].gamePaneSprite);

  // Choosing an unlocked colour costs nothing and rebuilds nothing.
  before = Zone().particleItemInfoList[0].get();
  // The pointer was taken again just before this, from the rebuilt row; one saved before the
  // purchase would differ whatever this tap did.
  Run("press OnParticleItenBtnClicked 0\nframes 1");
  d = Dump();
  EXPECT_EQ(Pref(d, "COIN_KEY"), 15);
  EXPECT_EQ(Pref(d, "SELECTED_PARTICLE_KEY"), 0);
  EXPECT_EQ(Zone().particleItemInfoList[0].get(), before);
  EXPECT_EQ(ParticleFrames(), Only(0));
  Back();
  EXPECT_EQ(Text(Dump(), "MainMenuZone.coinsText"), "15");
}

TEST_F(HangarTest, TappingALockedPlaneShowsWhatItNeedsAndSelectsNothing) {
  // 80 opens plane 1 but not plane 2, which needs 130, so the pop-up has real progress to show.
  Run("pref-set BEST_SCORE 80");
  Open();
  Run("press OnPlaneItemBtnClicked 2\nframes 1");
  json d = Dump();
  menus::PlaneZone& z = Zone();
  EXPECT_TRUE(Shown(d, "PlaneZone.planeUnlockInfoObj"));
  EXPECT_EQ(z.planeIMG->sprite, Data().planeData[2].selectPaneSprite);
  EXPECT_EQ(Text(d, "PlaneZone.messageTEXT"), "Score from 130 or more");
  EXPECT_EQ(Text(d, "PlaneZone.targetValueTEXT"), "80/130");
  EXPECT_FLOAT_EQ(z.slider->minValue, 0.0f);
  EXPECT_FLOAT_EQ(z.slider->maxValue, 130.0f);
  // The slider runs from 0 to the threshold and holds the raw score, not a fraction, so it agrees
  // with the "80/130" text.
  EXPECT_FLOAT_EQ(z.slider->value, 80.0f);
  EXPECT_EQ(Pref(d, "SELECTED_PLANE_KEY"), 0);
  EXPECT_EQ(PlaneFrames(), Only(0));
  EXPECT_EQ(Menu().planeIMG->sprite, Data().planeData[0].gamePaneSprite);

  // Another locked plane refills it.
  Run("press OnPlaneItemBtnClicked 4\nframes 1");
  d = Dump();
  EXPECT_EQ(Text(d, "PlaneZone.messageTEXT"), "Score from 220 or more");
  EXPECT_EQ(Text(d, "PlaneZone.targetValueTEXT"), "80/220");
  EXPECT_EQ(Pref(d, "SELECTED_PLANE_KEY"), 0);

  Run("press OnCloseUnlockPopupBtnClicked\nframes 1");
  d = Dump();
  EXPECT_FALSE(Shown(d, "PlaneZone.planeUnlockInfoObj"));
  EXPECT_TRUE(d["screens"]["hangar"]);
}

TEST_F(HangarTest, ABestScoreEqualToAThresholdUnlocksThatPlaneAsNewUntilItIsTapped) {
  Run("pref-set BEST_SCORE 80");
  Open();
  json d = Dump();
  EXPECT_EQ(Pref(d, "LOCKED_PLANE_KEY"), "[false,false,true,true,true]");
  // Each new plane's index is followed by a bar, so one mark is "1|" and two would be "1|2|".
  EXPECT_EQ(Pref(d, "PLANE_NOTIFICATION_INDEX"), "1|");
  EXPECT_FALSE(Zone().planeItemInfoList[1]->isLock);
  EXPECT_FALSE(Shown(d, "PlaneItemInfo[1].lockObj"));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Shown(d, Entry("PlaneItemInfo", i, "notificationObj")), i == 1) << "plane " << i;
  EXPECT_TRUE(Zone().planeItemInfoList[2]->isLock);

  Back();
  EXPECT_TRUE(Shown(Dump(), "MainMenuZone.planeNotificationObj"));
  Open();
  d = Dump();
  EXPECT_TRUE(Shown(d, "PlaneItemInfo[1].notificationObj")) << "still new on the next opening";
  EXPECT_EQ(Pref(d, "PLANE_NOTIFICATION_INDEX"), "1|");

  Run("press OnPlaneItemBtnClicked 1\nframes 1");
  d = Dump();
  EXPECT_EQ(Pref(d, "SELECTED_PLANE_KEY"), 1);
  // The last mark leaves an empty string behind; the key itself stays in the store, which is why
  // Pref can still read it.
  EXPECT_EQ(Pref(d, "PLANE_NOTIFICATION_INDEX"), "");
  EXPECT_FALSE(Shown(d, "PlaneItemInfo[1].notificationObj"));
  EXPECT_EQ(PlaneFrames(), Only(1));
  EXPECT_EQ(Menu().planeIMG->sprite, Data().planeData[1].gamePaneSprite);
  Back();
  EXPECT_FALSE(Shown(Dump(), "MainMenuZone.planeNotificationObj"));
  Open();
  EXPECT_FALSE(Shown(Dump(), "PlaneItemInfo[1].notificationObj"));
  EXPECT_EQ(PlaneFrames(), Only(1));
}

TEST_F(HangarTest, OneOpeningUnlocksEveryPlaneTheBestReachesAndALaterPassReplacesTheStoredList) {
  Run("pref-set BEST_SCORE 130");
  Open();
  json d = Dump();
  EXPECT_EQ(Pref(d, "LOCKED_PLANE_KEY"), "[false,false,false,true,true]");
  // One pass opens both planes whose thresholds, 80 and 130, the score reaches, and marks both as
  // new.
  EXPECT_EQ(Pref(d, "PLANE_NOTIFICATION_INDEX"), "1|2|");
  EXPECT_TRUE(Shown(d, "PlaneItemInfo[1].notificationObj"));
  EXPECT_TRUE(Shown(d, "PlaneItemInfo[2].notificationObj"));

  // Planes 1 and 2 not looked at yet, and a better score unlocks plane 3:
  // the store now lists only plane 3, while this run keeps all three marks.
  Run("pref-set BEST_SCORE 180");
  Reopen();
  d = Dump();
  EXPECT_EQ(Pref(d, "LOCKED_PLANE_KEY"), "[false,false,false,false,true]");
  EXPECT_EQ(Pref(d, "PLANE_NOTIFICATION_INDEX"), "3|");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Shown(d, Entry("PlaneItemInfo", i, "notificationObj")), i >= 1 && i <= 3) << "plane " << i;

  // A restart forgets the run's marks; the stored list brings back plane 3's.
  Back();
  // Dropping the loaded data makes the next use build it again from the store, which stands in for
  // a restart without starting a new world.
  config::GameData::Unload();
  Open();
  d = Dump();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Shown(d, Entry("PlaneItemInfo", i, "notificationObj")), i == 3) << "plane " << i << " after a restart";
}

TEST_F(HangarTest, ARebuildFramesTheStoredSelectionOfEachRowAndNoOther) {
  // With everything unlocked, a selection is never one that reads locked, so only the framing is
  // tested here.
  Run("pref-set LOCKED_PLANE_KEY \"[false,false,false,false,false]\"");
  Run("pref-set LOCKED_BG_KEY \"[false,false,false,false,false]\"");
  Run("pref-set LOCKED_PARTICLE_KEY \"[false,false,false,false,false]\"");
  struct Case {
    int plane, bg, particle;
  };
  Open();
  // No two numbers within a case are equal, so a row that read another row's key would be caught.
  // Each row's number also changes from case to case, so a frame left over from the previous
  // opening would show too.
  for (const Case& c : {Case{0, 4, 2}, Case{3, 0, 4}, Case{4, 2, 0}}) {
    Run("pref-set SELECTED_PLANE_KEY " + std::to_string(c.plane) + "\npref-set SELECTED_BG_KEY " +
        std::to_string(c.bg) + "\npref-set SELECTED_PARTICLE_KEY " + std::to_string(c.particle));
    // Reopen begins by closing, which is why the hangar is opened once before the loop.
    Reopen();
    std::string what = "selection " + std::to_string(c.plane) + "," + std::to_string(c.bg) + "," +
                       std::to_string(c.particle);
    EXPECT_EQ(PlaneFrames(), Only(c.plane)) << what;
    EXPECT_EQ(BGFrames(), Only(c.bg)) << what;
    EXPECT_EQ(ParticleFrames(), Only(c.particle)) << what;
    EXPECT_EQ(Zone().planeTransform->childCount(), 5) << what;
    EXPECT_EQ(Menu().planeIMG->sprite, Data().planeData[static_cast<std::size_t>(c.plane)].gamePaneSprite) << what;
  }
}

TEST_F(HangarTest, AStoredSelectionThatReadsLockedIsFramedButNeverBoughtAgain) {
  // The selections name entries the (unwritten, so default) lock lists call
  // locked, as after a damaged lock list: opening spends nothing.
  Run("pref-set COIN_KEY 500\npref-set SELECTED_BG_KEY 2\npref-set SELECTED_PARTICLE_KEY 1\n"
      "pref-set SELECTED_PLANE_KEY 3");
  Open();
  json d = Dump();
  EXPECT_EQ(Pref(d, "COIN_KEY"), 500);
  for (const char* key : {"LOCKED_PLANE_KEY", "LOCKED_BG_KEY", "LOCKED_PARTICLE_KEY"}) EXPECT_FALSE(Stored(d, key)) << key;
  EXPECT_FALSE(Shown(d, "PlaneZone.planeUnlockInfoObj"));
  // The frame follows the stored selection even though the entry reads locked, and no unlock
  // pop-up appears, since nobody tapped the plane.
  EXPECT_EQ(PlaneFrames(), Only(3));
  EXPECT_EQ(BGFrames(), Only(2));
  EXPECT_EQ(ParticleFrames(), Only(1));
  bool warned = false;
  for (const auto& line : d["log"])
    if (line["level"] == "warning" && line["text"].get<std::string>().find("SELECTED_BG_KEY") != std::string::npos)
      warned = true;
  // The damaged state is not passed over silently: the log must hold a warning that names the
  // background selection's key.
  EXPECT_TRUE(warned);

  // The player's own tap still buys it.
  Run("press OnBGItenBtnClicked 2\nframes 1");
  d = Dump();
  // 500 less the 30 of background 2. Being selected already must not make the tap count as a
  // choice of something owned.
  EXPECT_EQ(Pref(d, "COIN_KEY"), 470);
  EXPECT_EQ(Pref(d, "LOCKED_BG_KEY"), "[false,true,false,true,true]");
}

TEST_F(HangarTest, ADragAlongARowScrollsItAndBuysNothingWhileATapBuys) {
  Run("pref-set COIN_KEY 500");
  Open();
  auto* strip = Zone().bgTransform->parent()->gameObject().GetComponent<engine::ui::ScrollStrip>();
  ASSERT_NE(strip, nullptr);
  // Copied before the drag, so the check below can compare the entry's new place with its old one.
  glm::vec2 entry = Centre(*Zone().bgItemInfoList[1]);
  // The press lands on background 1, which 500 coins could buy, so an unchanged balance shows that
  // the drag was not also taken as a tap.
  Drag(entry, -250.0f);
  json d = Dump();
  EXPECT_EQ(Pref(d, "COIN_KEY"), 500);
  EXPECT_FALSE(Stored(d, "LOCKED_BG_KEY"));
  // The row follows the pointer one to one, and moving left gives a negative offset.
  EXPECT_FLOAT_EQ(strip->scrollOffset(), -250.0f);
  EXPECT_FLOAT_EQ(Centre(*Zone().bgItemInfoList[1]).x, entry.x - 250.0f);

  // Far past the end of the row, it stops with the last entry in view.
  Drag(Centre(*Zone().bgItemInfoList[3]), -2000.0f);
  auto last = Zone().bgItemInfoList[4]->gameObject().GetComponent<engine::ui::UiRect>()->ScreenRect();
  // The screen is 720 wide. The last entry's right edge must be on it, yet within 80 of the
  // border, so the row neither stops short nor runs on into empty space.
  EXPECT_LE(last.xMax(), 720.0f);
  EXPECT_GT(last.xMax(), 640.0f);

  // With no movement this is a tap on background 4, and its price of 100 takes 500 down to 400.
  Drag(Centre(*Zone().bgItemInfoList[4]), 0.0f);
  d = Dump();
  EXPECT_EQ(Pref(d, "COIN_KEY"), 400);
  EXPECT_EQ(Pref(d, "SELECTED_BG_KEY"), 4);
  EXPECT_EQ(BGFrames(), Only(4));
  // The x of the limits is the far left end, reached by the long drag. The purchase rebuilt the
  // row, which must not send it back to the start.
  EXPECT_FLOAT_EQ(strip->scrollOffset(), strip->ScrollLimits().x) << "the rebuilt row keeps its place";
}

// The result screen and the main menu light their badges from the marks;
// a best score alone lights nothing until the hangar has been opened.
TEST_F(HangarTest, ANewBestLightsTheBadgesOnlyOnceTheHangarHasOpened) {
  // A place well away from the plane for the kills reported below, which need a transform but no
  // real rocket.
  engine::GameObject& far = world.CreateObject("FarAway");
  far.transform().localPosition = {80, 80, 0};
  auto play = [&](int kills) {
    Run("press OnPlayBtnClicked");
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        // Enemies are cleared before every frame, so none can hit the plane or add to the score by
        // itself, and the score comes only from the kills reported by hand.
        for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::BIG_ENEMY,
                                      config::GameObjTags::RED_ROCKET_ENEMY})
          for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
        Run("frames 1");
      }
    };
    frames(30);
    auto& manager = *session::GamePlayManager::Instance();
    // Each reported kill is worth one point here, so 85 of them give a best score of 85.
    for (int i = 0; i < kills; ++i) manager.OnRocketEnemyDestroyed(far.transform(), true, false);
    manager.OnPlayerDestroyed(false);
    // The result screen comes some frames after the crash, so the wait is bounded: if it never
    // comes, the loop ends after 400 frames and the check below fails.
    for (int i = 0; i < 400 && !Dump()["screens"]["result"]; ++i) frames(1);
    json d = Dump();
    // EXPECT and not ASSERT, because a fatal assertion returns nothing and this lambda has to
    // return the snapshot.
    EXPECT_TRUE(d["screens"]["result"]);
    return d;
  };

  json d = play(85);
  EXPECT_EQ(Pref(d, "BEST_SCORE"), 85);
  // 85 is past plane 1's threshold of 80, but the mark is only made when the hangar opens, so the
  // badge stays dark.
  EXPECT_FALSE(Shown(d, "GameOverAndCompleteZone.planeNotificationObj"));

  Run("press OnPlaneBtnClicked\nframes 1");  // the result screen's hangar button
  d = Dump();
  EXPECT_TRUE(d["screens"]["hangar"]);
  EXPECT_TRUE(Shown(d, "PlaneItemInfo[1].notificationObj"));
  Back();
  EXPECT_TRUE(Shown(Dump(), "MainMenuZone.planeNotificationObj"));

  // A flight with no kills sets no new best, so the badge now comes from the mark left by the
  // hangar visit, still there because plane 1 was never tapped.
  d = play(0);
  EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.planeNotificationObj"));
}

}  // namespace
