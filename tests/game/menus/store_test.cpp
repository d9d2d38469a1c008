// The coin store: its labels, live balance, closing, and the rewarded video that pays coins.
#include "game/menus/orv_store.h"
#include "game/persistence/save_load.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ad_services.h"
#include "platform/audio/listener.h"
#include "platform/io/files.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::TestWorld;

namespace {

// Builds a store panel on one shared save record, with a video service whose timing is set by the
// option string. Tests change the record directly and read the labels, the log or the file.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    Configure("video.*:load=0.1,show=1");
    SaveData::Instance = std::make_shared<SaveData>();
    rg::AudioListener::SetPaused(false);
  }
  // The ad rules, the record and the pause flag are static, so they are put back for the tests
  // that follow.
  void TearDown() override {
    Configure("");
    SaveData::Instance.reset();
    rg::AudioListener::SetPaused(false);
  }
  static void Configure(const std::string& option) {
    std::string error;
    // A rejected option fails the test with the parser's message, but ASSERT_TRUE only leaves this
    // helper; the caller goes on.
    ASSERT_TRUE(rg::ads::ConfigureFromOption(option, error)) << error;
  }

  // An item button with the three labelled children, or only those named in `children`.
  rg::Button* ItemButton(rg::Transform& parent, const std::string& name,
                         std::vector<std::string> children = {"Name", "Price", "Icon"}) {
    rg::GameObject* object = world.engine().CreateObject(name, &parent);
    auto* button = object->AddComponent<rg::Button>();
    for (const std::string& child : children) {
      rg::GameObject* part = world.engine().CreateObject(child, &object->transform());
      // The children are told apart by name alone: an Icon carries an Image, the others a Text.
      if (child == "Icon")
        part->AddComponent<rg::Image>();
      else
        part->AddComponent<rg::Text>();
    }
    return button;
  }

  // `fill` runs last and inside the scope, so the item lists are complete before the first frame.
  // By then `panel` is set, and `fill` can hang its buttons on it.
  void Build(const std::function<void(Orv_StoreManager&)>& fill = {}) {
    rg::Engine::BuildScope scope(world.engine());
    panel = world.engine().CreateObject("StorePanel");
    manager = panel->AddComponent<Orv_StoreManager>();
    coins = world.engine().CreateObject("Coins", &panel->transform())->AddComponent<rg::Text>();
    manager->Coins = coins;
    gameplay = panel->AddComponent<StoreGamePlay>();
    total = world.engine().CreateObject("Totalcash", &panel->transform())->AddComponent<rg::Text>();
    // Stands outside the panel, unlike the store's own total, so destroying the panel leaves this
    // text in place.
    totalGame = world.engine().CreateObject("TotalcashGame")->AddComponent<rg::Text>();
    gameplay->TotalcashText = total;
    gameplay->TotalCashTxtGamePlay = totalGame;
    if (fill) fill(*manager);
  }
  rg::Text* Label(const rg::Button* button, const char* child) {
    // The result of Find is used directly, so ask only for a child the button was built with.
    return button->transform().Find(child)->gameObject().GetComponent<rg::Text>();
  }
  rg::ads::AdServices& services() { return world.engine().System<rg::ads::AdServices>(); }
  // Plays until the video on screen has gone and its result has arrived.
  void WatchToTheEnd() {
    // Two waits are needed, since a video that has not appeared yet looks the same as one that has
    // gone. Each gives up after 1000 frames, so a video that never comes cannot hang the test.
    for (int i = 0; i < 1000 && !services().onScreen(); ++i) world.Frame();
    for (int i = 0; i < 1000 && services().onScreen(); ++i) world.Frame();
    world.Frames(2);
  }
  int SavedCoins() const {
    // A missing file turns into JSON null, from which get<int> throws, so it cannot pass for a
    // balance of 0.
    return nlohmann::json::parse(rg::ReadTextFile(Orv_SaveLoad::GetSavePath()).value_or("null"))["Coins"].get<int>();
  }

  TestWorld world;
  rg::GameObject* panel = nullptr;
  Orv_StoreManager* manager = nullptr;
  StoreGamePlay* gameplay = nullptr;
  rg::Text* coins = nullptr;
  rg::Text* total = nullptr;
  rg::Text* totalGame = nullptr;
};

TEST_F(Store, TheItemsShowTheirNamesPricesAndIcons) {
  rg::Button* gems = nullptr;
  rg::Button* pack = nullptr;
  rg::Button* bare = nullptr;
  const auto icon = rg::Sprite::Create("gem", 1, 1, {255, 0, 0, 255});
  Build([&](Orv_StoreManager& m) {
    gems = ItemButton(panel->transform(), "Gems");
    pack = ItemButton(panel->transform(), "Pack");
    // Has neither Price nor Icon. The name must still be set and the lack of a price reported.
    bare = ItemButton(panel->transform(), "Bare", {"Name"});
    m.VirtualItems.push_back({"Gems", "gems", 250, 10, icon, gems});
    m.VirtualItems.push_back({"Bare", "bare", 5, 1, nullptr, bare});
    m.CurrencyItems.push_back({"Coin pack", "pack", "$0.99", nullptr, pack});
  });
  world.Frame();
  EXPECT_EQ(Label(gems, "Name")->text(), "Gems");
  // The virtual item's price is the number 250 turned into text; the currency item's price is
  // already text and is shown as it stands.
  EXPECT_EQ(Label(gems, "Price")->text(), "250");
  EXPECT_EQ(gems->transform().Find("Icon")->gameObject().GetComponent<rg::Image>()->sprite, icon);
  EXPECT_EQ(Label(pack, "Price")->text(), "$0.99");
  EXPECT_EQ(Label(bare, "Name")->text(), "Bare");
  EXPECT_TRUE(world.log().Contains("Store item 'Bare' has no Price element on its button"));
}

TEST_F(Store, TheBalanceFollowsTheSaveEveryFrame) {
  Build();
  SaveData::Instance->Coins = 321;
  world.Frame();
  EXPECT_EQ(coins->text(), "321");
  // A second value shows that the label is refreshed, not just filled in once.
  SaveData::Instance->Coins = 40;
  world.Frame();
  EXPECT_EQ(coins->text(), "40");
}

TEST_F(Store, ClosingLeavesTheGameRunningAndAudible) {
  Build();
  world.Frame();
  rg::Time::SetTimeScale(0.0f);
  rg::AudioListener::SetPaused(true);
  // With the setting off, CloseStore still ends with the listener unpaused.
  SaveData::Instance->Sound = false;
  manager->CloseStore();
  EXPECT_EQ(rg::Time::timeScale(), 1.0f);
  EXPECT_FALSE(rg::AudioListener::paused());
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Store, AFinishedVideoPaysAThousandCoinsSavedBeforeTheTextsChange) {
  Build();
  // Longer than the 0.1 seconds a video needs to load, so one is ready when asked for.
  world.Seconds(0.5);
  // The second round pays on top of the first: 0 + 1000, then 1000 + 1000.
  for (const int expected : {1000, 2000}) {
    SCOPED_TRACE(expected);
    gameplay->RewardedVideo();
    WatchToTheEnd();
    EXPECT_EQ(SaveData::Instance->Coins, expected);
    // Read from the file, so a payment made only in memory would fail here.
    EXPECT_EQ(SavedCoins(), expected);
    EXPECT_EQ(total->text(), std::to_string(expected));
    EXPECT_EQ(totalGame->text(), std::to_string(expected));
    world.Seconds(0.5);  // the next video loads
  }
}

TEST_F(Store, VideosThatDoNotFinishPayNothing) {
  const struct {
    const char* rules;
    const char* message;
  } cases[] = {
      {"video.*:fill=false", "Not Ready"},
      {"video.*:load=0.1,show=1,end=skipped", "Skipped"},
      {"video.*:load=0.1,show=1,end=failed", "Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules);
    // A world for each case keeps the log of one from satisfying the next. The record stays
    // shared.
    TestWorld fresh;
    Configure(c.rules);
    // Starting from 10 exposes a lost balance as well as a payment.
    SaveData::Instance->Coins = 10;
    StoreGamePlay* store = nullptr;
    {
      rg::Engine::BuildScope scope(fresh.engine());
      store = fresh.engine().CreateObject("Store")->AddComponent<StoreGamePlay>();
    }
    fresh.Seconds(0.5);
    store->RewardedVideo();
    // Covers the second on screen, with time left for the result to arrive.
    fresh.Seconds(3.0);
    EXPECT_EQ(SaveData::Instance->Coins, 10);
    EXPECT_TRUE(fresh.log().Contains(c.message)) << fresh.log().Joined();
  }
}

TEST_F(Store, AVideoFinishedAfterTheStoreWentIsStillPaid) {
  Build();
  world.Seconds(0.5);
  gameplay->RewardedVideo();
  // The component that asked for the video sits on this panel and goes with it, and so does its
  // text. The ad service belongs to the engine and plays on.
  world.engine().Destroy(panel);
  WatchToTheEnd();
  EXPECT_EQ(SaveData::Instance->Coins, 1000);
  EXPECT_EQ(SavedCoins(), 1000);
}

}  // namespace
