/*
 * Turns a request for a numbered sequence into one attempt at an ad: control passes from
 * ShowSequence through showAdNetwork to the show method of one service, and a false answer sends
 * the sequence's fail-over the same way. Loading runs apart from that: Start and the show methods
 * ask for ads, and the services' callbacks set flags such as isLoaded that later requests read.
 * Callbacks that touch the manager hold it through rg::Ref and do nothing once it is gone.
 * initialize has to run before a banner, AdMob interstitial or video network request, because it
 * copies the ids they use.
 */
#include "game/ads/ad_manager.h"

#include "game/menus/orv_player_selection.h"
#include "game/persistence/save_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/io/settings.h"

RG_REGISTER(AdManager, RG_METHOD(ShowSequence), RG_METHOD(LoadFbInterstitial), RG_METHOD(ShowBanner),
            RG_METHOD(HideBanner), RG_METHOD(RequestRewardVideo), RG_METHOD(LoadFbRewardedVideo),
            RG_METHOD(initializeAdmobBanner))

using rg::Log::Info;
namespace admob = rg::ads::admob;
namespace audience = rg::ads::audience;
namespace video = rg::ads::video;

namespace {
constexpr int kRewardCoins = 500;
constexpr float kFbInterstitialFirstLoad = 2.0f;
constexpr float kFbInterstitialReload = 5.0f;
constexpr const char* kVideoRewardedZone = "rewardedVideo";

// A handler that reaches the manager only while it exists: the services outlive components.
template <class... A>
auto Forward(AdManager* manager, void (AdManager::*method)(A...)) {
  // The parameter types come from the method itself, so an argument the method takes by const
  // reference is passed on by reference and not copied.
  return [self = rg::Ref<AdManager>(manager), method](A... args) {
    if (AdManager* m = self.Get()) (m->*method)(args...);
  };
}
}  // namespace

// The settings are read once, here. The Audience Network ids and AdmobRewardedID are used straight
// from these fields at each load, while initialize copies the banner, AdMob interstitial and video
// ids, so changing those three fields after it has run has no effect.
AdManager::AdManager()
    : aSAdmobBannerID(rg::Settings::GetString("aSAdmobBannerID")),
      aSAdmobInterstitialID(rg::Settings::GetString("aSAdmobInterstitialID")),
      AdmobRewardedID(rg::Settings::GetString("AdmobRewardedID", kAdmobRewardedDefault)),
      aSVideoAdsID(rg::Settings::GetString("aSVideoAdsID")),
      FbBannerID(rg::Settings::GetString("FbBannerID")),
      FbInterstitialID(rg::Settings::GetString("FbInterstitialID")),
      FbNativeID(rg::Settings::GetString("FbNativeID")),
      FbNativeBannerID(rg::Settings::GetString("FbNativeBannerID")),
      FbRewardedID(rg::Settings::GetString("FbRewardedID")) {}

// The scene search runs only while no live instance is recorded, and a find is recorded so that
// later calls skip it. A manager found this way may not have had its Awake yet, which is why
// initialize is called here too; it does its work only once.
AdManager* AdManager::Instance() {
  AdManager* manager = _instance.Get();
  if (!manager && rg::Engine::HasCurrent()) {
    rg::Engine& engine = rg::Engine::Current();
    manager = engine.FindObjectOfType<AdManager>();
    if (manager) {
      _instance = manager;
      engine.DontDestroyOnLoad(&manager->gameObject());
    }
  }
  if (manager) manager->initialize();
  return manager;
}

// ---------------------------------------------------------------- lifecycle

void AdManager::Awake() {
  AdManager* recorded = _instance.Get();
  if (!recorded) {
    // The first manager to wake wins. It is recorded before anything else, so a copy that wakes
    // later, for instance with a reloaded scene, finds it and takes the branch that destroys the
    // copy's own game object.
    _instance = this;
    initialize();
    engine().DontDestroyOnLoad(&gameObject());
  } else if (recorded != this) {
    engine().Destroy(&gameObject());
  }
}

void AdManager::Start() {
  // A duplicate that destroyed itself in Awake is still here until the frame ends.
  if (gameObject().IsDestroyPending()) return;
  _instance = this;
  initialize();
  engine().DontDestroyOnLoad(&gameObject());
  // The method is named by a string here and in ShowFbInterstitial, so a rename must change both.
  // A request within these first two seconds finds isLoaded false and starts a load itself.
  Invoke("LoadFbInterstitial", kFbInterstitialFirstLoad);

  // Has to come before RequestRewardVideo, which returns without loading while this pointer is
  // null.
  rewardedAd = &admob::RewardBasedVideoAd::Instance();
  RequestRewardVideo();
  rewardedAd->onAdLoaded.Subscribe(Forward(this, &AdManager::HandleRewardBasedVideoLoaded));
  rewardedAd->onAdFailedToLoad.Subscribe(Forward(this, &AdManager::HandleRewardBasedVideoFailedToLoad));
  rewardedAd->onAdOpening.Subscribe(Forward(this, &AdManager::HandleRewardBasedVideoOpened));
  rewardedAd->onAdStarted.Subscribe(Forward(this, &AdManager::HandleRewardBasedVideoStarted));
  rewardedAd->onAdRewarded.Subscribe(Forward(this, &AdManager::HandleRewardBasedVideoRewarded));
  rewardedAd->onAdClosed.Subscribe(Forward(this, &AdManager::HandleRewardBasedVideoClosed));
  rewardedAd->onAdLeavingApplication.Subscribe(Forward(this, &AdManager::HandleRewardBasedVideoLeftApplication));
}

void AdManager::OnDestroy() {
  // A copy that goes as a duplicate shares the instance's ads; only the instance disposes them.
  if (_instance.Get() != this) return;
  // Only the Audience Network ads are disposed here. The AdMob banner and interstitial belong to
  // the AdMob wrapper, whose destructor destroys them.
  if (interstitialAd) interstitialAd->Dispose();
  if (rewardedVideoAd) rewardedVideoAd->Dispose();
}

// Awake, Start and Instance all come through here, in whichever order they happen; the flag lets
// only the first call past the log line.
void AdManager::initialize() {
  Info("initialize called...");
  if (initialized) return;
  // The ids are copied before the banner is requested, because initializeAdmobBanner reads
  // admobBannerID and not the public field.
  admobBannerID = aSAdmobBannerID;
  admobInterstitialID = aSAdmobInterstitialID;
  videoAdsID = aSVideoAdsID;
  if (admobBanner) initializeAdmobBanner();
  initialized = true;
}

// Requests the banner at most once per manager, using the size and position set at that moment;
// changing either afterwards does not alter a banner already requested.
void AdManager::initializeAdmobBanner() {
  if (initAdmobBanner) return;
  switch (admobBannerSize) {
    case BannerSize::Banner: adMob->RequestBanner(admobBannerID, admob::AdSize::Banner, admobBannerPosition); break;
    case BannerSize::MediumRectangle:
      adMob->RequestBanner(admobBannerID, admob::AdSize::MediumRectangle, admobBannerPosition);
      break;
    case BannerSize::IABBanner: adMob->RequestBanner(admobBannerID, admob::AdSize::IABBanner, admobBannerPosition); break;
    case BannerSize::Leaderboard:
      adMob->RequestBanner(admobBannerID, admob::AdSize::Leaderboard, admobBannerPosition);
      break;
    case BannerSize::SmartBanner:
      adMob->RequestBanner(admobBannerID, admob::AdSize::SmartBanner, admobBannerPosition);
      break;
    default: break;  // a size the service does not know requests nothing
  }
  // Set for an unknown size as well, so such a size is not looked at again on later calls.
  initAdmobBanner = true;
}

// ---------------------------------------------------------------- sequences

namespace {
// EMPTY and values no service knows are steps that show nothing by design.
bool ShowsAnAd(AdNetwork network) { return network >= AdNetwork::ADMOBINTERSTITIAL && network <= AdNetwork::FACEBOOKREWARDEDVIDEO; }
}  // namespace

// Returns true only when an ad went on screen. An unknown number, an empty sequence, a skipped
// first request, an EMPTY step and a step whose placement and fail-over both had nothing all give
// false.
bool AdManager::ShowSequence(int sequenceId) {
  if (sequenceId < 0 || sequenceId >= static_cast<int>(adSequences.size())) return false;
  // Remembered for ShowDefaultFailover, even when the request then shows nothing.
  currentSeqNum = sequenceId;
  AdSequence& s = adSequences[static_cast<size_t>(sequenceId)];
  // A sequence without placements has nothing to walk.
  if (s.adSequence.empty()) return false;
  const int length = static_cast<int>(s.adSequence.size());
  // Brings any stored count into range, negative ones included, since % keeps the sign of its left
  // side. With three placements a count of 4 gives 1, and -1 gives (-1 + 3) % 3 = 2.
  const int index = ((s.Count() % length) + length) % length;
  const AdNetwork network = s.adSequence[static_cast<size_t>(index)];
  // skipFirst is tested first, so IsFirst is not used up while skipping is off. The count has not
  // moved yet, so with two placements the first request shows nothing, the second tries placement
  // 0, the third placement 1 and the fourth placement 0 again.
  if (s.skipFirst && s.IsFirst()) return false;
  // The step is taken before the outcome is known: the next request moves on, shown or not.
  s.SetCount((index + 1) % length);
  // An EMPTY step counts as done in showAdNetwork, so it ends here without trying the fail-over,
  // and ShowsAnAd turns the answer into false.
  if (showAdNetwork(network)) return ShowsAnAd(network);
  // A fail-over equal to the placement that just failed is not tried a second time. An EMPTY
  // fail-over passes showAdNetwork but is stopped by ShowsAnAd, so the result is false.
  return s.failOver != network && showAdNetwork(s.failOver) && ShowsAnAd(s.failOver);
}

// False means the placement had nothing to show and the caller may try another. It does not tell
// an ad from a deliberate blank; ShowSequence uses ShowsAnAd for that.
bool AdManager::showAdNetwork(AdNetwork network) {
  switch (network) {
    case AdNetwork::ADMOBINTERSTITIAL:
      // The manager asks for the first interstitial only; the wrapper loads the following ones
      // itself after a close or a failed load. Until a load has finished ShowInterstitial answers
      // false and the fail-over gets its turn.
      if (!initAdmobInterstitial) {
        adMob->RequestInterstitial(admobInterstitialID);
        initAdmobInterstitial = true;
      }
      return adMob->ShowInterstitial();
    case AdNetwork::VIDEOADS:
      initializeVideoAds();
      return ShowVideoAds();
    case AdNetwork::FACEBOOKINTERSTITIAL: return ShowFbInterstitial();
    case AdNetwork::VIDEOADSREWARDEDVIDEO:
      initializeVideoAds();
      return ShowVideoAdsRewardedVideo(kVideoRewardedZone);
    case AdNetwork::ADMOBREWARDEDVIDEO: {
      const bool shown = ShowRewardVideo();
      RequestRewardVideo();
      return shown;
    }
    case AdNetwork::FACEBOOKREWARDEDVIDEO: return ShowFbRewardedVideo();
    default: return true;  // EMPTY and unknown values are a step that shows no ad
  }
}

void AdManager::ShowDefaultFailover(AdNetwork current) {
  // currentSeqNum starts at 0 before any request, and adSequences is public and can change after a
  // request, so the number is checked again here.
  if (currentSeqNum < 0 || currentSeqNum >= static_cast<int>(adSequences.size())) return;
  ShowFailover(current, adSequences[static_cast<size_t>(currentSeqNum)].failOver);
}

void AdManager::ShowFailover(AdNetwork current, AdNetwork failOver) {
  if (failOver != current) showAdNetwork(failOver);
}

// Starts loading for one placement without showing it. It shares initAdmobInterstitial with
// showAdNetwork, so whichever runs first makes the request and the other skips it.
void AdManager::initAdNetwork(AdNetwork network) {
  switch (network) {
    case AdNetwork::ADMOBINTERSTITIAL:
      if (!initAdmobInterstitial) {
        adMob->RequestInterstitial(admobInterstitialID);
        initAdmobInterstitial = true;
      }
      break;
    case AdNetwork::VIDEOADS:
    case AdNetwork::VIDEOADSREWARDEDVIDEO: initializeVideoAds(); break;
    case AdNetwork::FACEBOOKINTERSTITIAL: LoadFbInterstitial(); break;
    case AdNetwork::ADMOBREWARDEDVIDEO: RequestRewardVideo(); break;
    case AdNetwork::FACEBOOKREWARDEDVIDEO: LoadFbRewardedVideo(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- banner

void AdManager::ShowBanner() {
  if (!admobBanner || !adMob->bannerView) return;
  initializeAdmobBanner();
  adMob->bannerView->Show();
}

// Does not look at admobBanner, so a banner already on screen can still be hidden after that
// switch is turned off.
void AdManager::HideBanner() {
  if (adMob->bannerView) adMob->bannerView->Hide();
}

// ---------------------------------------------------------------- video network

void AdManager::PrepareSequence(int sequenceId) {
  if (sequenceId < 0 || sequenceId >= static_cast<int>(adSequences.size())) return;
  const AdSequence& s = adSequences[static_cast<size_t>(sequenceId)];
  // The other services load from the start; only the video network waits for a first use.
  auto video = [](AdNetwork n) { return n == AdNetwork::VIDEOADS || n == AdNetwork::VIDEOADSREWARDEDVIDEO; };
  // The fail-over counts too: a sequence of interstitials that falls back on VIDEOADS still needs
  // the video network started.
  bool named = video(s.failOver);
  for (const AdNetwork n : s.adSequence) named = named || video(n);
  if (named) initializeVideoAds();
}

void AdManager::initializeVideoAds() {
  // Relies on the service's own state instead of a flag, so repeated calls start it once, and on
  // an unsupported platform nothing is started.
  if (video::isSupported() && !video::isInitialized()) video::Initialize(videoAdsID);
}

bool AdManager::ShowVideoAds() {
  if (!video::isSupported() || !video::IsReady()) return false;
  return video::Show();
}

bool AdManager::ShowVideoAdsRewardedVideo(const std::string& zone) {
  video::ShowOptions options;
  // The result arrives later, when the video ends; true from this method means only that the video
  // started, not that coins were paid.
  options.resultCallback = Forward(this, &AdManager::AdCallbackhandler);
  if (!video::IsReady(zone)) return false;
  return video::Show(zone, std::move(options));
}

void AdManager::AdCallbackhandler(video::ShowResult result) {
  // Any other result pays nothing.
  if (result == video::ShowResult::Finished) RewardPlayer();
}

// ---------------------------------------------------------------- AdMob rewarded video

bool AdManager::ShowRewardVideo() {
  // rewardedAd is null until Start has run. That case and a video still loading both fall through
  // to the request below, which itself ignores the null case.
  if (rewardedAd && rewardedAd->IsLoaded()) {
    // Refused while another ad is on screen (the service says so): the video stays loaded.
    if (!rewardedAd->Show()) return false;
    Info("Video Is running");
    return true;
  }
  RequestRewardVideo();
  Info("Rewarded Video is not ready yet.");
  return false;
}

void AdManager::RequestRewardVideo() {
  // Before the first frame the shared object has not been taken yet; the first frame loads.
  if (!rewardedAd) return;
  rewardedAd->LoadAd(admob::AdRequest::Builder().Build(), AdmobRewardedID);
}

void AdManager::HandleRewardBasedVideoLoaded() { Info("HandleRewardBasedVideoLoaded event received"); }
void AdManager::HandleRewardBasedVideoFailedToLoad(const admob::AdFailedToLoadEventArgs& args) {
  Info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}
void AdManager::HandleRewardBasedVideoOpened() { Info("HandleRewardBasedVideoOpened event received"); }
void AdManager::HandleRewardBasedVideoStarted() { Info("HandleRewardBasedVideoStarted event received"); }
// The amount AdMob reports is ignored; the payment is the fixed kRewardCoins, the same as for the
// video network.
void AdManager::HandleRewardBasedVideoRewarded(const admob::Reward&) { RewardPlayer(); }
void AdManager::HandleRewardBasedVideoClosed() {}
void AdManager::HandleRewardBasedVideoLeftApplication() {}

void AdManager::RewardPlayer() {
  // Without a loaded save the reward is only logged, not kept for later payment.
  if (!SaveData::Instance) {
    rg::Log::Error("A rewarded video was watched but no progress is loaded: the coins cannot be paid");
    return;
  }
  // The sum stops at the top of the range instead of wrapping to a negative balance: 250 coins
  // become 750, while a balance within 500 of the maximum ends at the maximum.
  SaveData::Instance->Coins = rg::SaturatingAdd(SaveData::Instance->Coins, kRewardCoins);
  if (Orv_PlayerSelection* screen = Orv_PlayerSelection::Instance()) screen->UpdateCoins();
}

// ---------------------------------------------------------------- Audience Network

void AdManager::LoadFbInterstitial() {
  // Each load makes a new ad object and takes the place of the previous one. The callbacks are all
  // set before LoadAd, so none of its events can be missed.
  interstitialAd = audience::InterstitialAd::Create(FbInterstitialID);
  interstitialAd->Register(gameObject());
  // Each ad's callbacks refer to that ad: an older one that closes late must not dispose the
  // one loaded after it.
  const std::weak_ptr<audience::InterstitialAd> ad = interstitialAd;
  const rg::Ref<AdManager> self(this);
  interstitialAd->didLoad = [self] {
    if (AdManager* m = self.Get()) {
      Info("Interstitial ad loaded.");
      m->isLoaded = true;
      m->didClose = false;
    }
  };
  // No flag needs changing: isLoaded was cleared before the load began and stays false, so the
  // next ShowFbInterstitial starts another load.
  interstitialAd->didFailWithError = [](const std::string& error) {
    Info("Interstitial ad failed to load with error: " + error);
  };
  interstitialAd->willLogImpression = [] { Info("Interstitial ad logged impression."); };
  interstitialAd->didClick = [] { Info("Interstitial ad clicked."); };
  // The ad is held weakly because this callback is stored in the ad itself; a shared pointer would
  // make the ad own itself and never be freed.
  interstitialAd->didClose = [self, ad] {
    AdManager* m = self.Get();
    if (!m) return;
    Info("Interstitial ad did close.");
    m->didClose = true;
    if (const auto closed = ad.lock()) closed->Dispose();
  };
  interstitialAd->activityDestroyed = [self] {
    AdManager* m = self.Get();
    if (m && !m->didClose) {
      Info("Interstitial activity destroyed without being closed first.");
      Info("Game should resume.");
    }
  };
  // Cleared before LoadAd and not after it, so that a didLoad arriving during the call is not
  // overwritten.
  isLoaded = false;
  interstitialAd->LoadAd();
}

// Never waits for a load: with nothing loaded it starts one and answers false, which lets
// ShowSequence go to the fail-over.
bool AdManager::ShowFbInterstitial() {
  if (!isLoaded || !interstitialAd) {
    LoadFbInterstitial();
    return false;
  }
  if (!interstitialAd->Show()) {
    // Refused while another ad is on screen: it stays loaded for a later step. One that can no
    // longer be shown is replaced.
    if (!interstitialAd->IsValid()) LoadFbInterstitial();
    return false;
  }
  // Cleared only after a successful show, so a refused ad keeps its loaded state. The replacement
  // is requested five seconds later.
  isLoaded = false;
  Invoke("LoadFbInterstitial", kFbInterstitialReload);
  return true;
}

void AdManager::LoadFbRewardedVideo() {
  // While the switch is off no ad object is created, and ShowFbRewardedVideo answers false.
  if (!isRewardedUsed) return;
  rewardedVideoAd = audience::RewardedVideoAd::Create(FbRewardedID);
  rewardedVideoAd->Register(gameObject());
  const std::weak_ptr<audience::RewardedVideoAd> ad = rewardedVideoAd;
  const rg::Ref<AdManager> self(this);
  rewardedVideoAd->didLoad = [self] {
    if (AdManager* m = self.Get()) {
      Info("RewardedVideo ad loaded.");
      m->isLoadedRewarded = true;
      m->didCloseRewarded = false;
    }
  };
  rewardedVideoAd->didFailWithError = [self](const std::string& error) {
    if (AdManager* m = self.Get()) {
      Info("RewardedVideo ad failed to load with error: " + error);
      m->isLoadedRewarded = false;
    }
  };
  rewardedVideoAd->willLogImpression = [] { Info("RewardedVideo ad logged impression."); };
  rewardedVideoAd->didClick = [] { Info("RewardedVideo ad clicked."); };
  // Validation is only logged and RewardPlayer is not called, so this network's video pays no
  // coins.
  rewardedVideoAd->didSucceed = [] { Info("Rewarded video ad validated by server"); };
  rewardedVideoAd->didFail = [] { Info("Rewarded video ad not validated, or no response from server"); };
  rewardedVideoAd->didClose = [self, ad] {
    AdManager* m = self.Get();
    if (!m) return;
    Info("Rewarded video ad did close.");
    m->didCloseRewarded = true;
    if (const auto closed = ad.lock()) closed->Dispose();
  };
  rewardedVideoAd->activityDestroyed = [self] {
    AdManager* m = self.Get();
    if (m && !m->didCloseRewarded) {
      Info("Rewarded video activity destroyed without being closed first.");
      Info("Game should resume. User should not get a reward.");
    }
  };
  isLoadedRewarded = false;
  rewardedVideoAd->LoadAd();
}

bool AdManager::ShowFbRewardedVideo() {
  // Unlike ShowFbInterstitial this starts no load of its own; a video is available only after
  // LoadFbRewardedVideo was called and its didLoad arrived.
  if (!isLoadedRewarded || !isRewardedUsed || !rewardedVideoAd) return false;
  if (!rewardedVideoAd->Show()) return false;
  isLoadedRewarded = false;
  return true;
}
