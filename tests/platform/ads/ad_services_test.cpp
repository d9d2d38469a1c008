// The stand-in ad services behave like real ad SDKs: loads end after their delay, events come on
// a later frame than the call that caused them, a shown ad stays until it ends, and all of it
// follows the settings file and the option.
#include "platform/ads/ad_services.h"
#include "platform/ads/admob.h"
#include "platform/ads/audience.h"
#include "platform/ads/video_ads.h"
#include "platform/core/application.h"
#include "platform/io/files.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace {

using namespace rg::ads;

// Gives each test a world of its own and clears the process-wide option rules before and after it,
// so no test sees the settings of another.
class AdServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { Configure(""); }
  void TearDown() override { Configure(""); }

  // Tests call this before a world's ads are first used; the one that changes the option later
  // follows it with Reload(). The assertion ends only this helper, not the calling test.
  static void Configure(const std::string& option) {
    std::string error;
    ASSERT_TRUE(ConfigureFromOption(option, error)) << error;
  }
  // The file goes into the world's own data directory, under the name the services look for.
  void WriteSettingsFile(const std::string& text) {
    ASSERT_TRUE(rg::WriteFileAtomic(rg::JoinPath(world.dataDir(), kSettingsFileName), text));
  }
  AdServices& services() { return world.engine().System<AdServices>(); }
  // Steps frames until `done` holds; the frames it took, or -1 after `limit`.
  template <class F>
  int FramesUntil(F done, int limit = 2000) {
    // The condition is tested before a frame is stepped, so something already true gives 0. A
    // timeout's -1 fails the equalities and lower bounds that callers check.
    for (int frames = 0; frames <= limit; ++frames) {
      if (done()) return frames;
      world.Frame();
    }
    return -1;
  }

  testing_support::TestWorld world;  // 50 frames a second
};

TEST_F(AdServicesTest, ALoadEndsAfterItsDelayOnALaterFrameNeverInsideTheCall) {
  Configure("admob.interstitial:load=0.1;admob.banner:load=0");
  auto interstitial = admob::InterstitialAd::Create("unit-1");
  int loaded = 0;
  interstitial->onAdLoaded.Subscribe([&] { ++loaded; });
  interstitial->LoadAd(admob::AdRequest::Builder().AddExtra("color_bg", "9B30FF").Build());
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(interstitial->IsLoaded());
  EXPECT_EQ(FramesUntil([&] { return loaded == 1; }), 5) << "0.1 s at 50 frames a second";
  EXPECT_TRUE(interstitial->IsLoaded());

  // Statistics are kept under the service and placement name, while the unit passed to Create is
  // only recorded as the last one used.
  const auto& stats = services().Stats("admob.interstitial");
  EXPECT_EQ(stats.loads, 1);
  EXPECT_EQ(stats.lastUnit, "unit-1");
  ASSERT_EQ(stats.lastExtras.size(), 1u);
  EXPECT_EQ(stats.lastExtras[0], (std::pair<std::string, std::string>{"color_bg", "9B30FF"}));

  // Even a load that takes no time reports on the next frame.
  auto banner = admob::BannerView::Create("banner-1", admob::AdSize::Banner, admob::AdPosition::Bottom);
  int bannerLoaded = 0;
  banner->onAdLoaded.Subscribe([&] { ++bannerLoaded; });
  // The delay is zero here, yet the handler must not run inside the call: a caller may still be
  // setting up the state its handler uses.
  banner->LoadAd({});
  EXPECT_EQ(bannerLoaded, 0);
  world.Frame();
  EXPECT_EQ(bannerLoaded, 1);
  ASSERT_NE(services().banner(), nullptr) << "a loaded banner shows itself";
  EXPECT_EQ(services().banner()->position, "bottom");
  banner->Hide();
  // Hiding takes effect at once, unlike the events, which wait for a frame.
  EXPECT_EQ(services().banner(), nullptr);
}

TEST_F(AdServicesTest, LoadsFailAsManyTimesAsSetBeforeTheyFillOrNeverFill) {
  struct Case {
    const char* option;
    int attempts;
    int fillsOnAttempt;  // 0: none fills
    const char* failure;
  };
  const Case cases[] = {
      {"admob.interstitial:load=0", 3, 1, ""},
      {"admob.interstitial:fail=2,load=0", 4, 3, "Network Error"},
      {"admob.*:fill=false,load=0", 4, 0, "No fill"},
  };
  for (const Case& c : cases) {
    // A new world for each case starts the failure countdown and the statistics from zero.
    testing_support::TestWorld local;
    Configure(c.option);
    std::vector<std::string> outcomes;
    // Declared outside the loader so that the ad outlives the call and is still there when its
    // result arrives a frame later. Each attempt replaces it with a new one.
    std::shared_ptr<admob::InterstitialAd> ad;
    std::function<void()> load = [&] {
      ad = admob::InterstitialAd::Create("unit");
      ad->onAdLoaded.Subscribe([&] { outcomes.push_back("loaded"); });
      ad->onAdFailedToLoad.Subscribe([&](const admob::AdFailedToLoadEventArgs& e) { outcomes.push_back(e.Message); });
      ad->LoadAd({});
    };
    for (int attempt = 1; attempt <= c.attempts; ++attempt) {
      load();
      local.Frame();
      // One frame brings exactly one outcome, because the load takes no time; a second event for
      // the same attempt would show here.
      ASSERT_EQ(outcomes.size(), static_cast<size_t>(attempt)) << c.option;
      // With fail=2, attempts 1 and 2 report the network error while 3 and 4 load. The count runs
      // across ad objects, since each attempt creates its own.
      const bool fills = c.fillsOnAttempt != 0 && attempt >= c.fillsOnAttempt;
      EXPECT_EQ(outcomes.back(), fills ? "loaded" : c.failure) << c.option << " attempt " << attempt;
    }
    const auto& stats = local.engine().System<AdServices>().Stats("admob.interstitial");
    EXPECT_EQ(stats.loads, c.attempts);
    // Each load is booked as either filled or failed, with none lost or counted twice.
    EXPECT_EQ(stats.fills + stats.failures, c.attempts);
  }
}

TEST_F(AdServicesTest, AShownVideoStaysForItsLengthAndEndsAsTheSettingsSay) {
  struct Case {
    const char* end;
    int rewarded;
  };
  for (const Case c : {Case{"finished", 1}, Case{"skipped", 0}, Case{"failed", 0}}) {
    testing_support::TestWorld local;
    Configure(std::string("admob.rewarded:load=0,show=1,end=") + c.end);
    auto& video = admob::RewardBasedVideoAd::Instance();
    auto& adServices = local.engine().System<AdServices>();
    int opened = 0, rewarded = 0, closed = 0;
    video.onAdOpening.Subscribe([&] { ++opened; });
    video.onAdRewarded.Subscribe([&](const admob::Reward&) { ++rewarded; });
    video.onAdClosed.Subscribe([&] { ++closed; });
    video.LoadAd({}, "rewarded-unit");
    local.Frame();
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    // The ad is used up when Show is called, not when it ends, so a second Show cannot reuse it.
    EXPECT_FALSE(video.IsLoaded()) << "a video is shown once";
    EXPECT_EQ(opened, 0) << "nothing happens inside the call";
    local.Frame();
    EXPECT_EQ(opened, 1);
    int framesOnScreen = 0;
    // The limit of 500 frames keeps an ad that does not end from hanging the test.
    while (adServices.onScreen() && framesOnScreen < 500) {
      EXPECT_EQ(closed, 0);
      local.Frame();
      ++framesOnScreen;
    }
    // One second at 50 frames a second is 50 frames. A failed show is gone again within the frame
    // that opened it, so the loop does not run, though opening and closing are both still
    // reported.
    EXPECT_EQ(framesOnScreen, std::string(c.end) == "failed" ? 0 : 50) << c.end;
    EXPECT_EQ(rewarded, c.rewarded) << c.end;
    EXPECT_EQ(closed, 1) << c.end;
  }
}

TEST_F(AdServicesTest, AdsGoOnWhileTheGameStandsStill) {
  Configure("admob.interstitial:load=0.5,show=1");
  // With the scale at zero, game time stands still, so loading and showing have to run on real
  // time.
  world.engine().time().timeScale = 0.0f;
  auto ad = admob::InterstitialAd::Create("unit");
  int closed = 0;
  ad->onAdClosed.Subscribe([&] { ++closed; });
  ad->LoadAd({});
  // Half a second is 25 frames. A timeout gives -1 and fails here as well.
  ASSERT_GE(FramesUntil([&] { return ad->IsLoaded(); }), 25);
  ad->Show();
  // The second on screen takes 50 frames, and the opening itself needs one more.
  EXPECT_GT(FramesUntil([&] { return closed == 1; }), 50);
  EXPECT_EQ(world.engine().time().time, 0.0);
}

TEST_F(AdServicesTest, TheOverlayNamesTheAdCountsDownAndItsControlSkipsTheVideo) {
  Configure("admob.rewarded:load=0,show=5");
  auto& video = admob::RewardBasedVideoAd::Instance();
  int rewarded = 0, closed = 0;
  video.onAdRewarded.Subscribe([&](const admob::Reward&) { ++rewarded; });
  video.onAdClosed.Subscribe([&] { ++closed; });
  video.LoadAd({}, "rewarded-unit");
  world.Frame();
  video.Show();
  world.Frame();

  rg::GameObject* panel = world.engine().Find("/AdOverlay/Panel");
  ASSERT_NE(panel, nullptr) << "the overlay is on screen";
  // Looks the label up afresh on each call, so it reads what is displayed at that moment.
  auto text = [&](const char* path) { return world.engine().FindByPath(path)->GetComponent<rg::Text>()->text(); };
  EXPECT_EQ(text("/AdOverlay/Panel/Service"), "AdMob");
  EXPECT_NE(text("/AdOverlay/Panel/Placement").find("rewarded-unit"), std::string::npos);
  EXPECT_EQ(text("/AdOverlay/Panel/Countdown"), "5");
  EXPECT_EQ(text("/AdOverlay/Panel/Control/Label"), "Skip");
  world.Seconds(1.5);
  // About 3.5 s are left, and the countdown rounds up, so it shows 4.
  EXPECT_EQ(text("/AdOverlay/Panel/Countdown"), "4");

  // The player presses the control where it is drawn, through the interface's pointer path.
  rg::UISystem& ui = world.engine().System<rg::UISystem>();
  const auto at = ui.ScreenCenter(*world.engine().Find("/AdOverlay/Panel/Control"));
  ASSERT_TRUE(at);
  // Press and release use the same pointer and the same spot, which makes the pair count as one
  // press on the control.
  ui.PointerDown(-1, *at);
  ui.PointerUp(-1, *at, false);
  EXPECT_EQ(closed, 0) << "the press takes effect on the next frame";
  world.Frame();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewarded, 0) << "a skipped video pays nothing";
  // The overlay's panel is switched off, not destroyed, so the pointer taken earlier can still be
  // read.
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(services().onScreen(), nullptr);
}

TEST_F(AdServicesTest, WithAWindowAPlayedOutAdWaitsForThePlayersClose) {
  Configure("admob.interstitial:load=0,show=0.5");
  // Without a window an ad that has played out closes by itself, as the other tests expect; with
  // one it stays until the control is pressed.
  rg::Application::SetHeadless(false);
  auto ad = admob::InterstitialAd::Create("unit");
  int closed = 0;
  ad->onAdClosed.Subscribe([&] { ++closed; });
  ad->LoadAd({});
  world.Frame();
  ad->Show();
  // Four times the ad's length, so it is still on screen because it waits, not because it is
  // playing.
  world.Seconds(2.0);
  ASSERT_NE(services().onScreen(), nullptr);
  EXPECT_TRUE(services().onScreen()->waitingForClose);
  EXPECT_EQ(world.engine().FindByPath("/AdOverlay/Panel/Control/Label")->GetComponent<rg::Text>()->text(), "Close");
  services().PressControl();
  world.Frame();
  // The headless setting is shared by the whole process, and the tests that follow count on ads
  // closing by themselves.
  rg::Application::SetHeadless(true);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(services().onScreen(), nullptr);
}

// One rule for the three services: a show while an ad is on screen is refused at once. The
// refused ad opens nothing, stays loaded, does not come up after the first one ends, and can be
// shown later.
TEST_F(AdServicesTest, AShowWhileAnAdIsOnScreenIsRefusedByEveryService) {
  enum Kind { AdMobInterstitial, AdMobRewarded, AudienceInterstitial, AudienceRewarded, VideoNetwork };
  const char* const names[] = {"AdMob interstitial", "AdMob rewarded video", "Audience interstitial",
                               "Audience rewarded video", "video network"};
  for (const Kind first : {AdMobInterstitial, AudienceRewarded, VideoNetwork}) {
    for (const Kind second : {AdMobInterstitial, AdMobRewarded, AudienceInterstitial, AudienceRewarded, VideoNetwork}) {
      if (first == second) continue;
      SCOPED_TRACE(std::string(names[first]) + " on screen, then " + names[second]);
      testing_support::TestWorld local;
      Configure("*:load=0,show=1");
      std::vector<std::string> journal;
      auto admobInterstitial = admob::InterstitialAd::Create("unit");
      auto& admobRewarded = admob::RewardBasedVideoAd::Instance();
      auto audienceInterstitial = audience::InterstitialAd::Create("placement");
      auto audienceRewarded = audience::RewardedVideoAd::Create("rewarded");
      admobInterstitial->onAdOpening.Subscribe([&] { journal.push_back(names[AdMobInterstitial]); });
      admobRewarded.onAdOpening.Subscribe([&] { journal.push_back(names[AdMobRewarded]); });
      audienceInterstitial->willLogImpression = [&] { journal.push_back(names[AudienceInterstitial]); };
      audienceRewarded->willLogImpression = [&] { journal.push_back(names[AudienceRewarded]); };
      std::vector<video::ShowResult> videoResults;
      const video::ShowOptions videoOptions{[&](video::ShowResult r) {
        videoResults.push_back(r);
        if (r != video::ShowResult::Failed) journal.push_back(names[VideoNetwork]);
      }};
      admobInterstitial->LoadAd({});
      admobRewarded.LoadAd({}, "rewarded-unit");
      audienceInterstitial->LoadAd();
      audienceRewarded->LoadAd();
      video::Initialize("game");
      local.Seconds(0.1);
      auto show = [&](Kind kind) {
        switch (kind) {
          case AdMobInterstitial: return admobInterstitial->Show();
          case AdMobRewarded: return admobRewarded.Show();
          case AudienceInterstitial: return audienceInterstitial->Show();
          case AudienceRewarded: return audienceRewarded->Show();
          case VideoNetwork: return video::Show("rewardedVideo", videoOptions);
        }
        return false;
      };
      auto loaded = [&](Kind kind) {
        switch (kind) {
          case AdMobInterstitial: return admobInterstitial->IsLoaded();
          case AdMobRewarded: return admobRewarded.IsLoaded();
          case AudienceInterstitial: return audienceInterstitial->IsValid();
          case AudienceRewarded: return audienceRewarded->IsValid();
          case VideoNetwork: return video::IsReady("rewardedVideo");
        }
        return false;
      };
      auto& adServices = local.engine().System<AdServices>();
      ASSERT_TRUE(show(first));
      local.Frame();
      ASSERT_NE(adServices.onScreen(), nullptr);
      EXPECT_FALSE(show(second)) << "refused while the first is on screen";
      EXPECT_TRUE(loaded(second)) << "a refused ad stays loaded";
      EXPECT_TRUE(local.log().Contains("is not shown: another ad is on screen")) << local.log().Joined();
      local.Seconds(3.0);
      EXPECT_EQ(adServices.onScreen(), nullptr) << "nothing came up after the first ended";
      EXPECT_EQ(journal, std::vector<std::string>{names[first]});
      if (second == VideoNetwork) {
        EXPECT_EQ(videoResults, std::vector<video::ShowResult>{video::ShowResult::Failed});
      }
      // With the screen free, the refused ad shows.
      EXPECT_TRUE(show(second));
      local.Seconds(2.0);
      EXPECT_EQ(journal, (std::vector<std::string>{names[first], names[second]}));
    }
  }
}

TEST_F(AdServicesTest, AudienceCallbacksStopWithTheRegisteredObjectOrDispose) {
  Configure("audience.*:load=0.1,show=0.5");
  rg::GameObject* owner = world.engine().CreateObject("Owner");
  auto interstitial = audience::InterstitialAd::Create("placement");
  auto rewarded = audience::RewardedVideoAd::Create("rewarded");
  // Ties this ad's callbacks to the object's life; the other ad has no owner and is stopped by
  // Dispose instead.
  interstitial->Register(*owner);
  int calls = 0;
  interstitial->didLoad = [&] { ++calls; };
  rewarded->didLoad = [&] { ++calls; };
  interstitial->LoadAd();
  rewarded->LoadAd();
  rewarded->Dispose();
  // Both loads are still on their way at this point, so the test covers results that arrive after
  // their receiver is gone.
  world.engine().Destroy(owner);
  world.Seconds(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(rewarded->Show());
}

TEST_F(AdServicesTest, AudienceRewardedVideoValidatesOnlyAWatchedVideo) {
  for (const char* end : {"finished", "skipped", "failed"}) {
    testing_support::TestWorld local;
    Configure(std::string("audience.rewarded:load=0,show=0.2,end=") + end);
    auto ad = audience::RewardedVideoAd::Create("rewarded");
    std::vector<std::string> journal;
    ad->didLoad = [&] { journal.push_back("loaded"); };
    ad->willLogImpression = [&] { journal.push_back("impression"); };
    ad->didSucceed = [&] { journal.push_back("validated"); };
    ad->didClose = [&] { journal.push_back("closed"); };
    ad->activityDestroyed = [&] { journal.push_back("activity destroyed"); };
    ad->LoadAd();
    local.Frame();
    EXPECT_TRUE(ad->IsValid());
    // Show reports that the ad was accepted, even in the case that goes on to fail; the failure
    // comes later through a callback.
    EXPECT_TRUE(ad->Show());
    EXPECT_FALSE(ad->IsValid());
    local.Seconds(1.0);
    // All three cases log the impression, but only a finished video is validated. A failed one
    // ends with the activity being destroyed and sends no close.
    const std::vector<std::string> expected =
        std::string(end) == "finished"  ? std::vector<std::string>{"loaded", "impression", "validated", "closed"}
        : std::string(end) == "skipped" ? std::vector<std::string>{"loaded", "impression", "closed"}
                                        : std::vector<std::string>{"loaded", "impression", "activity destroyed"};
    EXPECT_EQ(journal, expected) << end;
  }
}

TEST_F(AdServicesTest, TheVideoNetworkLoadsItsPlacementsAfterInitialiseAndReportsResultsLater) {
  // The placement "bonus" exists because the settings name it, and the wider rule still gives it
  // its loading time.
  Configure("video.*:load=0.2,show=0.5;video.rewardedVideo:end=skipped;video.bonus:fill=false");
  EXPECT_TRUE(video::isSupported());
  EXPECT_FALSE(video::isInitialized());
  EXPECT_FALSE(video::IsReady());
  video::Initialize("game-7");
  video::Initialize("game-8");
  EXPECT_TRUE(video::isInitialized());
  EXPECT_EQ(video::gameId(), "game-7") << "a second initialise is ignored";
  EXPECT_FALSE(video::IsReady()) << "placements load first";
  world.Seconds(0.3);
  EXPECT_TRUE(video::IsReady());
  EXPECT_TRUE(video::IsReady("rewardedVideo"));
  EXPECT_FALSE(video::IsReady("bonus")) << "a placement of the settings that never fills";
  EXPECT_FALSE(video::IsReady("unknown"));

  std::vector<video::ShowResult> results;
  const video::ShowOptions options{[&](video::ShowResult r) { results.push_back(r); }};
  // The result callback is owed even for a placement that does not exist, so a caller waiting for
  // it is not left hanging.
  video::Show("unknown", options);
  EXPECT_TRUE(results.empty()) << "not even a failure comes inside the call";
  world.Frame();
  EXPECT_EQ(results, std::vector<video::ShowResult>{video::ShowResult::Failed});

  results.clear();
  video::Show("rewardedVideo", options);
  EXPECT_FALSE(video::IsReady("rewardedVideo"));
  // The show takes 0.5 s and the next load 0.2 s, so one second is enough for both.
  world.Seconds(1.0);
  EXPECT_EQ(results, std::vector<video::ShowResult>{video::ShowResult::Skipped});
  EXPECT_TRUE(video::IsReady("rewardedVideo")) << "the next ad loaded after the show";
  EXPECT_GT(services().Stats("video.bonus").loads, 1) << "a placement that did not fill is retried";
  // This service has no ad units, so its statistics record the game id instead.
  EXPECT_EQ(services().Stats("video.video").lastUnit, "game-7");
}

TEST_F(AdServicesTest, TheSettingsFileShapesThePlacementsAndADamagedOneIsReported) {
  // The file is written before the services are first asked for, so no Reload is needed here. The
  // bad banner entry is logged by name and leaves that placement at its defaults.
  WriteSettingsFile(R"({"admob.interstitial": {"fill": false}, "admob.banner": {"colour": 1}})");
  EXPECT_FALSE(services().Behaviour("admob.interstitial").fills);
  EXPECT_TRUE(world.log().Contains("admob.banner"));
  EXPECT_TRUE(services().Behaviour("admob.banner").fills);

  Configure("admob.interstitial:fill=true");
  services().Reload();
  EXPECT_TRUE(services().Behaviour("admob.interstitial").fills) << "the option wins over the file";

  WriteSettingsFile("{ this is not json");
  // Clears the earlier complaint about the banner, so that the count below covers this reload
  // alone.
  world.log().Clear();
  services().Reload();
  EXPECT_EQ(world.log().CountLevel(rg::LogLevel::Error), 1);
  EXPECT_TRUE(world.log().Contains("ads.json"));
  // A damaged file costs its own rules but not the option's, which still apply.
  EXPECT_TRUE(services().Behaviour("admob.interstitial").fills);
}

}  // namespace
