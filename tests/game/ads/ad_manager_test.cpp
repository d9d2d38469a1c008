// The ad mediation against the stand-in services: the sequence walk, its fail-over, the
// services' own rules as the game sees them, the payout and the one surviving instance.
#include "game/ads/ad_manager.h"
#include "game/ads/orv_offer_wall.h"
#include "game/ads/testing.h"
#include "game/menus/orv_player_selection.h"
#include "game/persistence/save_data.h"
#include "game/persistence/save_load.h"
#include "platform/ads/ad_services.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using rg::ads::AdServices;
using N = AdNetwork;

// With the default fail-over EMPTY, a step that cannot show ends the request there, so a test that
// leaves the argument out sees only the sequence's own placements at work.
AdSequence Sequence(std::vector<AdNetwork> placements, AdNetwork failOver = N::EMPTY, bool skipFirst = false) {
  AdSequence s;
  s.adSequence = std::move(placements);
  s.failOver = failOver;
  s.skipFirst = skipFirst;
  return s;
}

// Loads the scene "First" from its first per-frame step.
class Loader : public rg::Component {
  RG_COMPONENT(Loader, rg::Component)
 protected:
  // The load is asked for while a frame is being stepped. The test of the surviving instance needs
  // this path beside its direct LoadScene calls, because a duplicate manager then lives longer
  // before it goes.
  void Update() override { engine().scenes().LoadScene("First"); }
};
RG_REGISTER(Loader)

class AdManagerTest : public ::testing::Test {
 protected:
  // The ad options go to a free function and SaveData::Instance is static, so neither belongs to
  // the test's world. Both are set before each test and again after it, to keep one test's options
  // and coins out of the next.
  void SetUp() override {
    Configure("");
    SaveData::Instance = std::make_shared<SaveData>();
  }
  void TearDown() override {
    Configure("");
    SaveData::Instance.reset();
  }

  // An option is a list of entries split by semicolons, each a placement (or * for all of them), a
  // colon and its key=value pairs. ASSERT_TRUE returns from this helper only: a refused option
  // marks the test as failed, but the test's next lines still run.
  static void Configure(const std::string& option) {
    std::string error;
    ASSERT_TRUE(rg::ads::ConfigureFromOption(option, error)) << error;
  }

  // The manager as a scene holds it, after its first frame.
  AdManager* Manager(std::vector<AdSequence> sequences, const std::function<void(AdManager&)>& fill = {}) {
    AdManager* manager = nullptr;
    {
      // The sequences and the fields set by fill are in place before the scope closes and the
      // first frame runs, so the manager's first-frame steps already see them. The banner tests
      // rely on this, as the banner is requested without a further call.
      rg::Engine::BuildScope scope(world.engine());
      manager = world.engine().CreateObject("AdManager")->AddComponent<AdManager>();
      manager->adSequences = std::move(sequences);
      if (fill) fill(*manager);
    }
    world.Frame();
    return manager;
  }

  AdServices& services() { return world.engine().System<AdServices>(); }
  const AdServices::PlacementStats& Stats(const char* placement) { return services().Stats(placement); }
  // An empty string stands for no ad on screen, so a comparison with "" checks that nothing is
  // showing.
  std::string OnScreen() { return services().onScreen() ? services().onScreen()->placement : std::string(); }
  // Steps until the ad on screen, if any, has gone and one more frame has delivered its end.
  void UntilScreenClear() {
    // The bound keeps an ad that never ends from hanging the run. Reaching it reports nothing by
    // itself; the expectations after the call have to notice.
    for (int i = 0; i < 5000 && services().onScreen(); ++i) world.Frame();
    world.Frame();
  }
  int Coins() const { return SaveData::Instance->Coins; }

  // As a member it exists before SetUp and outlives TearDown. Stats, OnScreen, Manager and
  // UntilScreenClear all work on this world, so the tests that build a local world for each case
  // must ask that world's own services instead.
  testing_support::TestWorld world;
};

// The skipped request does not use up a placement: with two placements, requests 2 and 4 reach the
// AdMob interstitial and requests 3 and 5 the video network.
TEST_F(AdManagerTest, SkipFirstSequenceShowsNothingFirstThenWalksOnePlacementPerRequest) {
  Configure("*:load=0.2,show=1");
  AdManager* ads = Manager({Sequence({N::ADMOBINTERSTITIAL, N::VIDEOADS}, N::EMPTY, true)});

  ads->ShowSequence(0);  // 1: nothing
  EXPECT_EQ(Stats("admob.interstitial").loads, 0);
  EXPECT_FALSE(rg::ads::video::isInitialized());

  ads->ShowSequence(0);  // 2: the AdMob interstitial; its first step only starts the first load
  EXPECT_EQ(Stats("admob.interstitial").loads, 1);
  EXPECT_TRUE(world.log().Contains("Interstitial is not ready yet."));

  ads->ShowSequence(0);  // 3: the video network, initialised now and not ready yet
  EXPECT_TRUE(rg::ads::video::isInitialized());
  world.Frame();
  EXPECT_EQ(OnScreen(), "") << "nothing was ready, and the fail-over EMPTY shows nothing";

  // One second is well past the 0.2 s load that request 2 started.
  world.Seconds(1.0);
  ads->ShowSequence(0);  // 4: the AdMob interstitial again, loaded by now
  world.Frame();
  EXPECT_EQ(OnScreen(), "admob.interstitial");
  EXPECT_TRUE(world.log().Contains("HandleInterstitialOpened event received"));
  UntilScreenClear();
  const auto& log = world.log().entries();
  // The two log lines must be direct neighbours. The first assertion covers a search that found
  // nothing, the second a match in the last entry; without them the dereference below could read
  // past the end.
  const auto closing = std::find_if(log.begin(), log.end(), [](auto& e) { return e.text == "HandleInterstitialClosing event received"; });
  ASSERT_NE(closing, log.end());
  ASSERT_NE(closing + 1, log.end());
  EXPECT_EQ((closing + 1)->text, "HandleInterstitialClosed event received");
  EXPECT_EQ(Stats("admob.interstitial").loads, 2) << "a closed interstitial is replaced by a new request";

  ads->ShowSequence(0);  // 5: the video network, ready now
  world.Frame();
  EXPECT_EQ(OnScreen(), "video.video");
}

// fbLoads is 1 in all four cases: the step's own load, with no second one when the fail-over names
// the placement that has just failed.
TEST_F(AdManagerTest, AFailedPlacementTriesItsOneFailOverUnlessItIsTheSamePlacement) {
  struct Case {
    AdNetwork failOver;
    int fbLoads;
    bool videoTried;
  };
  // Before its first load (2 s after the first frame) the Audience interstitial is not loaded:
  // its step starts a load and fails.
  for (const Case c : {Case{N::FACEBOOKINTERSTITIAL, 1, false}, Case{N::VIDEOADS, 1, true}, Case{N::EMPTY, 1, false},
                       Case{N::ADMOBREWARDEDVIDEO, 1, false}}) {
    // Each case needs a world in which nothing has loaded. It also relies on the video network
    // starting afresh with that world: the EMPTY case expects it uninitialised right after the
    // VIDEOADS case has started it.
    testing_support::TestWorld local;
    auto* ads = [&] {
      rg::Engine::BuildScope scope(local.engine());
      auto* m = local.engine().CreateObject("AdManager")->AddComponent<AdManager>();
      m->adSequences = {Sequence({N::FACEBOOKINTERSTITIAL}, c.failOver)};
      return m;
    }();
    local.Frame();
    // Dropping what the first frame logged lets the EMPTY case demand a completely empty log after
    // its request.
    local.log().Clear();
    ads->ShowSequence(0);
    auto& adServices = local.engine().System<AdServices>();
    EXPECT_EQ(adServices.Stats("audience.interstitial").loads, c.fbLoads) << static_cast<int>(c.failOver);
    EXPECT_EQ(rg::ads::video::isInitialized(), c.videoTried) << static_cast<int>(c.failOver);
    if (c.failOver == N::EMPTY) {
      EXPECT_TRUE(local.log().entries().empty()) << "an EMPTY fail-over reports nothing";
    }
    if (c.failOver == N::ADMOBREWARDEDVIDEO) {
      EXPECT_TRUE(local.log().Contains("Rewarded Video is not ready yet.")) << "the one fail-over, not loaded yet";
    }
    local.Frame();
    EXPECT_EQ(adServices.onScreen(), nullptr);
  }
}

// A step asked for while an ad is on screen is refused by its service: the sequence reports
// nothing shown, the refused ad stays loaded, and it is the one a later request shows.
TEST_F(AdManagerTest, AStepAskedForWhileAnAdIsOnScreenShowsNothingAndKeepsItsAd) {
  Configure("*:load=0.1,show=1");
  AdManager* ads = Manager({Sequence({N::ADMOBREWARDEDVIDEO}), Sequence({N::FACEBOOKINTERSTITIAL}, N::ADMOBREWARDEDVIDEO)});
  // The load starts at 2 s and takes 0.1 s, so at 2.5 s the interstitial is ready. The refusal
  // below therefore comes from the ad on screen and not from a missing load.
  world.Seconds(2.5);  // the Audience interstitial loads 2 s after the first frame
  ASSERT_TRUE(ads->ShowSequence(0));
  world.Frame();
  ASSERT_EQ(OnScreen(), "admob.rewarded");
  // Sequence 1 fails over to the rewarded video, the very placement that is playing, so neither of
  // its two tries can succeed.
  EXPECT_FALSE(ads->ShowSequence(1)) << "refused, and so is its fail-over";
  EXPECT_EQ(Stats("audience.interstitial").refused, 1);
  UntilScreenClear();
  EXPECT_EQ(OnScreen(), "") << "nothing comes up after the video";
  EXPECT_EQ(Stats("audience.interstitial").shows, 0);
  // The interstitial shows without another wait for a load, which is what tells a kept ad from one
  // that was used up by the refusal.
  EXPECT_TRUE(ads->ShowSequence(1));
  world.Frame();
  EXPECT_EQ(OnScreen(), "audience.interstitial") << "the interstitial loaded before is shown now";
}

TEST_F(AdManagerTest, RequestsOutOfRangeAndEmptySequencesShowNothing) {
  // The five sequences have indices 0 to 4, so the request for 5 is just past the end. Sequences 0
  // and 1 fail over to different networks, so the network that starts tells which of them was
  // taken as the current one.
  std::vector<AdSequence> sequences = {Sequence({N::EMPTY}, N::ADMOBINTERSTITIAL), Sequence({N::EMPTY}, N::VIDEOADS),
                                       Sequence({}, N::VIDEOADS), Sequence({N::EMPTY}), Sequence({N::EMPTY})};
  AdManager* ads = Manager(std::move(sequences));
  ads->ShowSequence(1);
  ads->ShowSequence(5);
  ads->ShowSequence(-1);
  // Sequence 1 names VIDEOADS as its fail-over, yet its EMPTY placement counts as a step that
  // shows nothing on purpose and not as a failure.
  EXPECT_FALSE(rg::ads::video::isInitialized());
  // The most recent request in range is still sequence 1: its fail-over is the default one.
  ads->ShowDefaultFailover(N::EMPTY);
  EXPECT_TRUE(rg::ads::video::isInitialized());
  EXPECT_EQ(Stats("admob.interstitial").loads, 0);

  // A sequence without placements has nothing to walk, and nothing to fail over from.
  ads->ShowSequence(2);
  world.Frame();
  EXPECT_EQ(OnScreen(), "");
  EXPECT_EQ(ads->adSequences[2].Count(), 0);

  // A position set beyond the list is taken round it.
  ads->adSequences[0].adSequence = {N::EMPTY, N::ADMOBINTERSTITIAL};
  // Position 7 in a list of two is 7 % 2 = 1, the AdMob interstitial, which starts its load. The
  // walk then moves on from 1 and wraps to 0, the count expected below.
  ads->adSequences[0].SetCount(7);
  ads->ShowSequence(0);
  EXPECT_EQ(Stats("admob.interstitial").loads, 1);
  EXPECT_EQ(ads->adSequences[0].Count(), 0);
}

TEST_F(AdManagerTest, AnAdMobRewardedVideoThatIsNotReadyRequestsTwiceAndFallsOver) {
  Configure("admob.rewarded:load=1");
  AdManager* ads = Manager({Sequence({N::ADMOBREWARDEDVIDEO}, N::VIDEOADS)});
  auto& video = rg::ads::admob::RewardBasedVideoAd::Instance();
  EXPECT_EQ(video.loadRequests(), 1) << "the first frame requests one";
  ads->ShowSequence(0);
  EXPECT_TRUE(world.log().Contains("Rewarded Video is not ready yet."));
  // One request from the first frame and two from the step that found nothing ready make 3. The
  // load takes 1 s and is still running, so the service counts a single load.
  EXPECT_EQ(video.loadRequests(), 3);
  EXPECT_TRUE(rg::ads::video::isInitialized()) << "the fail-over was tried";
  EXPECT_EQ(Stats("admob.rewarded").loads, 1) << "the service ignores requests while one is loading";
  // No unit is stored in the settings here, so the request carries the built-in default.
  EXPECT_EQ(Stats("admob.rewarded").lastUnit, AdManager::kAdmobRewardedDefault);
  EXPECT_TRUE(Stats("admob.rewarded").lastExtras.empty()) << "the rewarded request carries no extras";

  world.Seconds(1.1);
  EXPECT_TRUE(world.log().Contains("HandleRewardBasedVideoLoaded event received"));
  ads->ShowSequence(0);
  EXPECT_TRUE(world.log().Contains("Video Is running"));
  world.Frame();
  EXPECT_TRUE(world.log().Contains("HandleRewardBasedVideoOpened event received"));
  EXPECT_TRUE(world.log().Contains("HandleRewardBasedVideoStarted event received"));
}

// A case passes only if the coins hold still during the video and change by the expected amount
// after its end.
TEST_F(AdManagerTest, AWatchedRewardedVideoPays500CoinsAndASkippedOneNothing) {
  struct Case {
    const char* placement;  // of the settings
    AdNetwork network;
    const char* end;
    int coins;
  };
  const Case cases[] = {
      {"admob.rewarded", N::ADMOBREWARDEDVIDEO, "finished", 500},
      {"admob.rewarded", N::ADMOBREWARDEDVIDEO, "skipped", 0},
      {"video.rewardedVideo", N::VIDEOADSREWARDEDVIDEO, "finished", 500},
      {"video.rewardedVideo", N::VIDEOADSREWARDEDVIDEO, "skipped", 0},
      {"video.rewardedVideo", N::VIDEOADSREWARDEDVIDEO, "failed", 0},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.placement) + " " + c.end;
    testing_support::TestWorld local;
    SaveData::Instance = std::make_shared<SaveData>();
    // A balance that is not zero shows that the reward is added and not assigned: 40 becomes 540
    // after a finished video and stays 40 after the other endings.
    SaveData::Instance->Coins = 40;
    // For the first case this gives "*:load=0.1,show=2;admob.rewarded:end=finished": common
    // timings for all placements, then the ending of the one under test.
    Configure(std::string("*:load=0.1,show=2;") + c.placement + ":end=" + c.end);
    AdManager* ads = nullptr;
    {
      rg::Engine::BuildScope scope(local.engine());
      ads = local.engine().CreateObject("AdManager")->AddComponent<AdManager>();
      ads->adSequences = {Sequence({c.network})};
    }
    local.Frame();
    ads->initAdNetwork(N::VIDEOADS);  // the rewarded placement shows only once the network runs
    local.Seconds(0.5);
    ads->ShowSequence(0);
    // This is about halfway through the 2 s show; the 5 s after the check take it well past the
    // end.
    local.Seconds(1.0);
    EXPECT_EQ(SaveData::Instance->Coins, 40) << label << ": nothing is paid while the video plays";
    local.Seconds(5.0);
    // Without this check the cases that pay nothing would also pass if the video had never come
    // up.
    EXPECT_EQ(local.engine().System<AdServices>().Stats(c.placement).shows, 1) << label;
    EXPECT_EQ(SaveData::Instance->Coins, 40 + c.coins) << label;
  }
}

TEST_F(AdManagerTest, TheVideoNetworksRewardedPlacementStartsTheNetworkAndSaysWhetherItShowed) {
  Configure("*:load=0.2");
  AdManager* ads = Manager({Sequence({N::VIDEOADSREWARDEDVIDEO}, N::EMPTY)});
  // A second is longer than the 0.2 s load, yet the first request still finds nothing, because it
  // is that request which starts the network and its loading.
  world.Seconds(1.0);
  EXPECT_FALSE(ads->ShowSequence(0)) << "nothing was loaded yet";
  world.Frame();
  EXPECT_TRUE(rg::ads::video::isInitialized());
  EXPECT_EQ(OnScreen(), "");
  world.Seconds(0.5);
  EXPECT_TRUE(ads->ShowSequence(0)) << "the next request finds the placement loaded";
  world.Frame();
  EXPECT_EQ(OnScreen(), "video.rewardedVideo");
}

TEST_F(AdManagerTest, PreparingASequenceStartsTheVideoNetworkOnlyWhenTheSequenceNamesIt) {
  Configure("*:load=0.2");
  AdManager* ads = Manager({Sequence({N::ADMOBINTERSTITIAL}, N::EMPTY), Sequence({N::ADMOBREWARDEDVIDEO}, N::VIDEOADSREWARDEDVIDEO)});
  world.Frame();
  ads->PrepareSequence(0);
  EXPECT_FALSE(rg::ads::video::isInitialized());
  // Sequence 1 names the video network only as its fail-over, so preparing has to look at the
  // fail-over as well as the list of placements.
  ads->PrepareSequence(1);
  EXPECT_TRUE(rg::ads::video::isInitialized());
}

// The payout reaches three places when the screen exists: the coins in memory, both balance texts
// and the save file. Nothing in the test asks for a save.
TEST_F(AdManagerTest, APayoutWithTheCharacterScreenOpenSavesAndShowsTheBalance) {
  Configure("admob.rewarded:load=0.1,show=1");
  rg::Text* cash = nullptr;
  rg::Text* store = nullptr;
  {
    rg::Engine::BuildScope scope(world.engine());
    rg::GameObject* canvas = world.engine().CreateObject("Canvas");
    canvas->AddComponent<rg::RectTransform>();
    canvas->AddComponent<rg::Canvas>();
    auto* screen = world.engine().CreateObject("PlayerSelection")->AddComponent<Orv_PlayerSelection>();
    cash = world.engine().CreateObject("TotalcashText", &canvas->transform())->AddComponent<rg::Text>();
    store = world.engine().CreateObject("TotalCashTxtStore", &canvas->transform())->AddComponent<rg::Text>();
    // The texts are wired while the scope is still open, so the screen has them before Manager
    // steps the first frame.
    screen->Selection_UI.TotalcashText = cash;
    screen->Selection_UI.TotalCashTxtStore = store;
  }
  AdManager* ads = Manager({Sequence({N::ADMOBREWARDEDVIDEO})});
  ASSERT_EQ(Orv_PlayerSelection::Instance()->Selection_UI.TotalcashText.Get(), cash);
  world.Seconds(0.2);
  ads->ShowSequence(0);
  UntilScreenClear();
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(cash->text(), "500");
  EXPECT_EQ(store->text(), "500");
  const auto file = rg::ReadTextFile(Orv_SaveLoad::GetSavePath());
  ASSERT_TRUE(file);
  EXPECT_EQ(nlohmann::json::parse(*file)["Coins"], 500);
}

TEST_F(AdManagerTest, WithTheScreenClosedThePayoutStaysInMemoryUntilTheNextSave) {
  Configure("admob.rewarded:load=0.1,show=1");
  AdManager* ads = Manager({Sequence({N::ADMOBREWARDEDVIDEO})});
  // The missing screen is the condition under test: the same payout as in the test above then
  // touches neither texts nor file.
  EXPECT_EQ(Orv_PlayerSelection::Instance(), nullptr);
  world.Seconds(0.2);
  ads->ShowSequence(0);
  UntilScreenClear();
  EXPECT_EQ(Coins(), 500);
  EXPECT_FALSE(rg::FileExists(Orv_SaveLoad::GetSavePath()));
}

TEST_F(AdManagerTest, After21FailedInterstitialLoadsAdMobInterstitialsStopForTheProcess) {
  // Through the settings file this time, as a tester would set it up.
  ASSERT_TRUE(rg::WriteFileAtomic(rg::JoinPath(world.dataDir(), rg::ads::kSettingsFileName),
                                  R"({"admob.interstitial": {"fill": false, "load": 0}})"));
  AdManager* ads = Manager({Sequence({N::ADMOBINTERSTITIAL})});
  ads->ShowSequence(0);
  // Each failure leads straight to the next request, so 40 frames leave ample room for more than
  // 21 loads if the limit did not hold.
  world.Frames(40);
  EXPECT_EQ(Stats("admob.interstitial").loads, 21) << "the first load and 20 reloads";
  EXPECT_EQ(world.log().Count("HandleInterstitialFailedToLoad event received with message: No fill"), 21);
  EXPECT_EQ(world.log().Count("AdFailedToLoadEventArgs(Message: No fill)"), 21);
  world.log().Clear();
  ads->ShowSequence(0);
  ads->ShowSequence(0);
  // Past the limit a request only logs this line; the unchanged load count ten frames later
  // confirms that no new load was started.
  EXPECT_EQ(world.log().Count("Interstitial already showed"), 2);
  world.Frames(10);
  EXPECT_EQ(Stats("admob.interstitial").loads, 21);
}

TEST_F(AdManagerTest, AnInterstitialThatFailsFirstIsRetriedAtOnceUntilItLoads) {
  Configure("admob.interstitial:fail=3,load=0.1");
  rg::Settings::SetString("aSAdmobInterstitialID", "interstitial-from-settings");
  AdManager* ads = Manager({Sequence({N::ADMOBINTERSTITIAL})});
  ads->ShowSequence(0);
  world.Seconds(1.0);
  // Three failures and the load that succeeds make 4, all set off by the single request above.
  EXPECT_EQ(Stats("admob.interstitial").loads, 4);
  EXPECT_EQ(Stats("admob.interstitial").lastUnit, "interstitial-from-settings");
  ASSERT_EQ(Stats("admob.interstitial").lastExtras.size(), 1u);
  EXPECT_EQ(Stats("admob.interstitial").lastExtras[0].first, "color_bg");
  EXPECT_EQ(Stats("admob.interstitial").lastExtras[0].second, "9B30FF");
  ads->ShowSequence(0);
  world.Frame();
  EXPECT_EQ(OnScreen(), "admob.interstitial");
}

TEST_F(AdManagerTest, TheAudienceInterstitialIsGoneFor5SecondsOfGameTimeAfterAShow) {
  Configure("*:load=0.1,show=1");
  rg::Settings::SetString("FbInterstitialID", "fb-interstitial");
  AdManager* ads = Manager({Sequence({N::FACEBOOKINTERSTITIAL}, N::VIDEOADS)});
  // The load is done at about 2.1 s, so 2.2 s is just enough.
  world.Seconds(2.2);  // the first load, 2 s after the first frame
  EXPECT_TRUE(world.log().Contains("Interstitial ad loaded."));
  EXPECT_EQ(Stats("audience.interstitial").lastUnit, "fb-interstitial");
  ads->ShowSequence(0);
  world.Frame();
  EXPECT_EQ(OnScreen(), "audience.interstitial");
  EXPECT_TRUE(world.log().Contains("Interstitial ad logged impression."));
  UntilScreenClear();
  EXPECT_TRUE(world.log().Contains("Interstitial ad did close."));

  world.Seconds(3.0);  // about 4 s after the show: no reload yet
  EXPECT_EQ(Stats("audience.interstitial").loads, 1);
  // The show took about 1 s and 3 s followed, so this step ends about 5.2 s after the show began:
  // the reload starts at 5 s and needs 0.1 s more.
  world.Seconds(1.2);  // 5 s after the show the reload is under way and done
  EXPECT_EQ(Stats("audience.interstitial").loads, 2);
  ads->ShowSequence(0);
  world.Frame();
  EXPECT_EQ(OnScreen(), "audience.interstitial");
  EXPECT_FALSE(rg::ads::video::isInitialized()) << "no fail-over was needed";

  // Shown again: a request inside the 5 s finds nothing, starts a load and falls over.
  UntilScreenClear();
  // Only about 1 s of the 5 s has passed, so the third load comes from this request and not from
  // the timer.
  ads->ShowSequence(0);
  EXPECT_EQ(Stats("audience.interstitial").loads, 3);
  EXPECT_TRUE(rg::ads::video::isInitialized());
}

TEST_F(AdManagerTest, TheAudienceReloadStandsStillWhileTheGameDoes) {
  Configure("*:load=0.1,show=1");
  AdManager* ads = Manager({Sequence({N::FACEBOOKINTERSTITIAL})});
  world.Seconds(2.2);
  ads->ShowSequence(0);
  // The wait has already begun with the show. While the scale is 0, ten seconds of frames add
  // nothing to it, so the load count must stay at 1; the 5.2 s afterwards cover the whole wait and
  // the 0.1 s load.
  world.engine().time().timeScale = 0.0f;
  world.Seconds(10.0);
  EXPECT_EQ(Stats("audience.interstitial").loads, 1);
  world.engine().time().timeScale = 1.0f;
  world.Seconds(5.2);
  EXPECT_EQ(Stats("audience.interstitial").loads, 2);
}

TEST_F(AdManagerTest, AnAudienceAdThatBreaksOffWithoutCloseIsLogged) {
  Configure("*:load=0.1;audience.interstitial:end=failed");
  AdManager* ads = Manager({Sequence({N::FACEBOOKINTERSTITIAL})});
  world.Seconds(2.2);
  ads->ShowSequence(0);
  // Three frames are enough for the ad to come up and break off. The close message must then be
  // absent, as the two endings exclude each other.
  world.Frames(3);
  EXPECT_TRUE(world.log().Contains("Interstitial activity destroyed without being closed first."));
  EXPECT_TRUE(world.log().Contains("Game should resume."));
  EXPECT_FALSE(world.log().Contains("Interstitial ad did close."));
}

TEST_F(AdManagerTest, TheAudienceRewardedVideoShowsOnlyWhenUsedAndLoadedAndPaysNothing) {
  Configure("*:load=0.1,show=1");
  AdManager* ads = Manager({Sequence({N::FACEBOOKREWARDEDVIDEO}, N::VIDEOADS)});
  ads->initAdNetwork(N::FACEBOOKREWARDEDVIDEO);
  world.Seconds(0.5);
  EXPECT_EQ(Stats("audience.rewarded").loads, 0) << "not used";
  ads->ShowSequence(0);
  EXPECT_TRUE(rg::ads::video::isInitialized()) << "it fell over";

  // The flag has to be set before initAdNetwork, which is where the load is requested; the earlier
  // call with the flag off requested nothing.
  ads->isRewardedUsed = true;
  ads->initAdNetwork(N::FACEBOOKREWARDEDVIDEO);
  world.Seconds(0.5);
  EXPECT_TRUE(world.log().Contains("RewardedVideo ad loaded."));
  ads->ShowSequence(0);
  world.Frame();
  EXPECT_EQ(OnScreen(), "audience.rewarded");
  UntilScreenClear();
  EXPECT_TRUE(world.log().Contains("Rewarded video ad validated by server"));
  EXPECT_TRUE(world.log().Contains("Rewarded video ad did close."));
  // Even a view confirmed by the server leaves the balance alone, unlike the rewarded videos of
  // AdMob and the video network.
  EXPECT_EQ(Coins(), 0);
}

TEST_F(AdManagerTest, TheBannerIsRequestedOnceWithItsSizeAndPosition) {
  Configure("admob.banner:load=0.1");
  rg::Settings::SetString("aSAdmobBannerID", "banner-unit");
  AdManager* ads = Manager({}, [](AdManager& m) {
    m.admobBanner = true;
    m.admobBannerSize = BannerSize::Leaderboard;
    m.admobBannerPosition = rg::ads::admob::AdPosition::BottomLeft;
  });
  world.Seconds(0.2);
  EXPECT_TRUE(world.log().Contains("HandleAdLoaded event received."));
  ASSERT_NE(services().banner(), nullptr);
  EXPECT_EQ(services().banner()->unit, "banner-unit");
  EXPECT_EQ(services().banner()->size, "728x90");
  EXPECT_EQ(services().banner()->position, "bottom-left");
  EXPECT_EQ(Stats("admob.banner").lastExtras.size(), 1u);
  ads->HideBanner();
  EXPECT_EQ(services().banner(), nullptr);
  ads->ShowBanner();
  EXPECT_NE(services().banner(), nullptr);
  // Hiding and showing work on the banner already loaded, so the count stays at 1.
  EXPECT_EQ(Stats("admob.banner").loads, 1);
}

TEST_F(AdManagerTest, ABannerSizeTheServiceDoesNotKnowRequestsNothing) {
  AdManager* ads = Manager({}, [](AdManager& m) {
    m.admobBanner = true;
    m.admobBannerSize = static_cast<BannerSize>(9);
  });
  world.Seconds(1.0);
  EXPECT_EQ(ads->adMob->bannerView, nullptr);
  EXPECT_EQ(Stats("admob.banner").loads, 0);
  // There is no banner view behind this call, so it must get by with a null one.
  ads->ShowBanner();
  EXPECT_EQ(services().banner(), nullptr);
}

TEST_F(AdManagerTest, OneInstanceSurvivesSceneLoadsAndItsDuplicatesDestroyThemselves) {
  EXPECT_EQ(AdManager::Instance(), nullptr);
  // Both scenes bring their own manager with its sequence at the start. A position that has moved
  // on can therefore only belong to the first instance.
  auto build = [](rg::Engine& engine) {
    auto* m = engine.CreateObject("AdManager")->AddComponent<AdManager>();
    m->adSequences = {Sequence({N::EMPTY, N::ADMOBINTERSTITIAL})};
    engine.CreateObject("SceneContent");
  };
  world.engine().scenes().Register("First", build);
  world.engine().scenes().Register("Second", build);
  world.engine().scenes().LoadScene("First");
  world.Frame();
  AdManager* original = AdManager::Instance();
  ASSERT_NE(original, nullptr);
  // This uses up the EMPTY placement and leaves the position at 1, which the last check of the
  // test reads back.
  original->ShowSequence(0);  // moves to the interstitial

  world.engine().scenes().LoadScene("Second");  // at once, outside a frame
  world.Frames(2);
  std::vector<AdManager*> managers = world.engine().FindObjectsOfType<AdManager>();
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0], original);
  EXPECT_NE(world.engine().Find("SceneContent"), nullptr) << "the rest of the scene is built";

  // Loaded from inside a frame, as the screens do: the duplicate lives on to the end of the
  // next frame but takes none of the surviving instance's first-frame steps.
  world.log().Clear();
  world.engine().CreateObject("Loader")->AddComponent<Loader>();
  world.Frames(2);
  // The managers are found through the engine and not through AdManager::Instance(), because that
  // access logs "initialize called..." itself and would spoil the check below.
  managers = world.engine().FindObjectsOfType<AdManager>();
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0], original);
  EXPECT_FALSE(world.log().Contains("initialize called..."));
  world.Seconds(1.0);
  // A duplicate that had also subscribed would make the same event appear twice.
  EXPECT_EQ(world.log().Count("HandleRewardBasedVideoLoaded event received"), 1)
      << "only the surviving instance listens to the rewarded video";

  world.log().Clear();
  EXPECT_EQ(AdManager::Instance(), original);
  EXPECT_EQ(world.log().Count("initialize called..."), 1) << "every access initialises, idly";
  original->ShowSequence(0);
  // A sequence starting afresh would have spent this request on EMPTY and loaded nothing.
  EXPECT_EQ(Stats("admob.interstitial").loads, 1) << "the sequence went on where it was";
}

TEST_F(AdManagerTest, TheTestPanelsButtonsAskForTheFirstFourSequences) {
  rg::Settings::SetString("aSVideoAdsID", "game-42");
  // The first two sequences start nothing, the third AdMob and the fourth the video network, so
  // the service that wakes up tells which index a button asked for.
  AdManager* ads = Manager({Sequence({N::EMPTY}), Sequence({N::EMPTY}), Sequence({N::ADMOBINTERSTITIAL}),
                            Sequence({N::VIDEOADS})});
  auto* panel = world.engine().CreateObject("Testing")->AddComponent<Testing>();
  panel->ShowAd1();
  panel->ShowAd2();
  EXPECT_EQ(Stats("admob.interstitial").loads, 0);
  panel->ShowAd3();
  EXPECT_EQ(Stats("admob.interstitial").loads, 1);
  EXPECT_FALSE(rg::ads::video::isInitialized());
  panel->ShowAd4();
  EXPECT_TRUE(rg::ads::video::isInitialized());
  EXPECT_EQ(rg::ads::video::gameId(), "game-42") << "the game id is a setting";
  EXPECT_NE(ads, nullptr);
}

TEST_F(AdManagerTest, TheOfferWallStaysHiddenAndItsButtonDoesNothing) {
  // With a rewarded video in reach, a button that did ask for an ad would leave a trace in the
  // counts below.
  Manager({Sequence({N::ADMOBREWARDEDVIDEO})});
  rg::GameObject* wall = nullptr;
  Orv_OfferWall* offers = nullptr;
  {
    rg::Engine::BuildScope scope(world.engine());
    wall = world.engine().CreateObject("OfferWall");
    offers = world.engine().CreateObject("Offers")->AddComponent<Orv_OfferWall>();
    offers->OfferWall = wall;
  }
  EXPECT_TRUE(wall->activeSelf());
  world.Frame();
  EXPECT_FALSE(wall->activeSelf());

  world.log().Clear();
  // Stats returns a reference, so the number is copied to compare it with the later one.
  const int shows = Stats("admob.rewarded").shows;
  offers->ShowRewardedVideo();
  world.Seconds(1.0);
  EXPECT_EQ(Stats("admob.rewarded").shows, shows);
  EXPECT_EQ(Coins(), 0);
  // Each access to AdManager::Instance() logs this line, so its absence shows that the button does
  // not even reach for the manager.
  EXPECT_FALSE(world.log().Contains("initialize called..."));

  // Without a panel its first frame does nothing.
  world.engine().CreateObject("Bare")->AddComponent<Orv_OfferWall>();
  // OfferWall was never set on this one, so stepping the frame without a crash is the whole check.
  world.Frame();
}

}  // namespace
