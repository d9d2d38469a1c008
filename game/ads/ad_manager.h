// The ad mediation: the one process-wide component that the screens ask for an ad sequence by
// number. It walks the sequence one placement per request with one fail-over, keeps the AdMob
// banner, preloads the Audience Network interstitial and the AdMob rewarded video, and pays
// 500 coins for a rewarded video of AdMob or of the video network that was watched to the end.
//
// Unit, placement and game ids are settings (see the constructor); the sequences are content.
#pragma once

#include "game/ads/ad_types.h"
#include "game/ads/admob_wrapper.h"
#include "platform/ads/admob.h"
#include "platform/ads/audience.h"
#include "platform/ads/video_ads.h"
#include "platform/core/component.h"

#include <memory>
#include <string>
#include <vector>

class AdManager : public rg::Component {
  RG_COMPONENT(AdManager, rg::Component)

  // The id fields start from the settings of the same names ("aSAdmobInterstitialID", ...).
  AdManager();

  // The live instance, looked for among the loaded scenes when none is recorded; null when no
  // scene holds one, and then every request shows nothing.
  static AdManager* Instance();

  std::vector<AdSequence> adSequences;  // sequence number = index
  bool admobBanner = false;
  BannerSize admobBannerSize = BannerSize::SmartBanner;
  rg::ads::admob::AdPosition admobBannerPosition = rg::ads::admob::AdPosition::Top;

  std::string aSAdmobBannerID;
  std::string aSAdmobInterstitialID;
  std::string AdmobRewardedID;
  std::string aSVideoAdsID;      // the video network's game id
  std::string FbBannerID;        // read by no operation
  std::string FbInterstitialID;
  std::string FbNativeID;        // read by the native-ad panels
  std::string FbNativeBannerID;  // likewise
  std::string FbRewardedID;

  rg::ads::admob::RewardBasedVideoAd* rewardedAd = nullptr;  // the service's shared object
  bool isRewardedUsed = false;  // use the Audience Network rewarded video at all

  std::shared_ptr<AdMob> adMob = std::make_shared<AdMob>();

  // Shows the sequence's next placement, or its fail-over when that one has nothing to show.
  // True when an ad went on screen.
  bool ShowSequence(int sequenceId);
  // Starts ahead the services that the sequence names, so that its first request finds an ad
  // loaded: a screen that offers the sequence calls it when it opens.
  void PrepareSequence(int sequenceId);
  bool showAdNetwork(AdNetwork network);
  bool ShowRewardVideo();
  void ShowDefaultFailover(AdNetwork current);
  void ShowFailover(AdNetwork current, AdNetwork failOver);
  void ShowBanner();
  void HideBanner();
  void initAdNetwork(AdNetwork network);
  void RequestRewardVideo();
  void LoadFbRewardedVideo();
  void initializeAdmobBanner();
  void LoadFbInterstitial();

  // The value of the setting "AdmobRewardedID" while nobody has set it.
  static constexpr const char* kAdmobRewardedDefault = "admob-rewarded-video-unit";

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void initialize();
  void initializeVideoAds();
  bool ShowVideoAds();
  bool ShowFbInterstitial();
  bool ShowVideoAdsRewardedVideo(const std::string& zone);
  bool ShowFbRewardedVideo();
  void AdCallbackhandler(rg::ads::video::ShowResult result);
  void RewardPlayer();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const rg::ads::admob::AdFailedToLoadEventArgs& args);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const rg::ads::admob::Reward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  int currentSeqNum = 0;
  bool initialized = false;
  std::shared_ptr<rg::ads::audience::InterstitialAd> interstitialAd;
  bool isLoaded = false;
  bool didClose = false;
  std::shared_ptr<rg::ads::audience::RewardedVideoAd> rewardedVideoAd;
  bool isLoadedRewarded = false;
  bool didCloseRewarded = false;
  std::string admobBannerID;
  std::string admobInterstitialID;
  std::string videoAdsID;
  std::string supersonicAppKey;  // read by no operation
  bool initAdmobBanner = false;
  bool initAdmobInterstitial = false;
  bool initAdmobRewardvideo = false;  // read by no operation
  bool initSuperSonic = false;        // read by no operation

  static inline rg::Ref<AdManager> _instance;
};
