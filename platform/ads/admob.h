// Stand-in of the AdMob service: banners, interstitials and the shared rewarded-video object.
// Placements (see ad_config.h): admob.banner, admob.interstitial, admob.rewarded.
#pragma once

#include "platform/ads/ad_services.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rg::ads::admob {

struct AdRequest {
  std::vector<std::pair<std::string, std::string>> extras;
  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& AddExtra(std::string key, std::string value) {
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

enum class AdSizeKind { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner };

struct AdSize {
  AdSizeKind kind = AdSizeKind::Banner;
  int width = 320;  // 0 for the smart banner, which takes the screen's width
  int height = 50;
  static const AdSize Banner;
  static const AdSize MediumRectangle;
  static const AdSize IABBanner;
  static const AdSize Leaderboard;
  static const AdSize SmartBanner;
  std::string ToString() const;  // "320x50", "smart"
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
std::string_view AdPositionName(AdPosition position);

struct AdFailedToLoadEventArgs {
  std::string Message;
  std::string ToString() const;
};

struct Reward {
  std::string Type;
  double Amount = 0.0;
};

// What banners and interstitials tell their listeners.
struct AdEvents {
  Event<> onAdLoaded;
  Event<AdFailedToLoadEventArgs> onAdFailedToLoad;
  Event<> onAdOpening;
  Event<> onAdClosed;
  Event<> onAdLeavingApplication;
};

// Ads are shared objects, as in the service's own interface: an event in delivery keeps its ad
// alive even when a handler lets go of it.
class BannerView : public AdEvents, public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // A banner that loads shows itself, as the real one does, until hidden.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();

  bool isLoaded() const { return loaded_; }
  bool isVisible() const { return visible_; }

 private:
  BannerView(AdServices& services, std::string adUnitId, AdSize size, AdPosition position);
  void Publish();
  AdServices& services_;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  int loadGeneration_ = 0;
  bool loaded_ = false;
  bool visible_ = true;
  bool destroyed_ = false;
};

class InterstitialAd : public AdEvents, public std::enable_shared_from_this<InterstitialAd> {
 public:
  static std::shared_ptr<InterstitialAd> Create(std::string adUnitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_ && !destroyed_; }
  // An interstitial is shown once; showing one that has not loaded does nothing. False when
  // nothing was put on screen: not loaded, or another ad is on screen (it then stays loaded).
  bool Show();
  // No event of this ad is delivered afterwards.
  void Destroy();

 private:
  InterstitialAd(AdServices& services, std::string adUnitId);
  AdServices& services_;
  std::string unit_;
  int loadGeneration_ = 0;
  bool loading_ = false;
  bool loaded_ = false;
  bool destroyed_ = false;
};

// The one rewarded-video object of the service (per engine).
class RewardBasedVideoAd {
 public:
  static RewardBasedVideoAd& Instance();

  Event<> onAdLoaded;
  Event<AdFailedToLoadEventArgs> onAdFailedToLoad;
  Event<> onAdOpening;
  Event<> onAdStarted;
  Event<Reward> onAdRewarded;
  Event<> onAdClosed;
  Event<> onAdLeavingApplication;

  // A load while one is under way, or while a loaded video waits to be shown, is ignored.
  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  bool IsLoaded() const { return loaded_; }
  // False when nothing was put on screen: not loaded, or another ad is on screen (it then
  // stays loaded).
  bool Show();
  // Every LoadAd call, ignored ones included.
  int loadRequests() const { return loadRequests_; }

  explicit RewardBasedVideoAd(AdServices& services) : services_(services) {}
  RewardBasedVideoAd(const RewardBasedVideoAd&) = delete;
  RewardBasedVideoAd& operator=(const RewardBasedVideoAd&) = delete;

 private:
  AdServices& services_;
  std::string unit_;
  int loadRequests_ = 0;
  bool loading_ = false;
  bool loaded_ = false;
};

}  // namespace rg::ads::admob
