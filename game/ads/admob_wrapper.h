// The game's own wrapper of AdMob: it owns the banner and the interstitial and keeps retrying
// interstitial loads that fail, up to a limit for the whole process.
#pragma once

#include "platform/ads/admob.h"

#include <memory>
#include <string>

class AdMob {
 public:
  AdMob() = default;
  // Its ads go with it: none of their events can reach a wrapper that is gone.
  ~AdMob();
  AdMob(const AdMob&) = delete;
  AdMob& operator=(const AdMob&) = delete;

  std::shared_ptr<rg::ads::admob::BannerView> bannerView;

  void RequestBanner(const std::string& adID, const rg::ads::admob::AdSize& adSize,
                     rg::ads::admob::AdPosition adPosition);
  // Every banner and interstitial request carries the background colour the ads are drawn on.
  static rg::ads::admob::AdRequest createAdRequest();
  void RequestInterstitial(const std::string& adID);
  void ReinitializeIterstitial();
  // False, and nothing shown, when the current one was shown already, loading was given up or
  // it has not loaded yet.
  bool ShowInterstitial();

 private:
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const rg::ads::admob::AdFailedToLoadEventArgs& args);
  void HandleAdOpened();
  void HandleAdClosing();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const rg::ads::admob::AdFailedToLoadEventArgs& args);
  void HandleInterstitialOpened();
  void HandleInterstitialClosing();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();

  std::shared_ptr<rg::ads::admob::InterstitialAd> interstitial;
  bool interstitialShowed = false;
  bool interstitialStopped = false;
  int interstitialFailedCounter = 0;  // failed loads in the process; never reset
  std::string interstitialID;
};
