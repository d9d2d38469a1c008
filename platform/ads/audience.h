// Stand-in of the Audience Network service: interstitials and rewarded videos.
// Placements (see ad_config.h): audience.interstitial, audience.rewarded.
#pragma once

#include "platform/ads/ad_services.h"
#include "platform/core/game_object.h"

#include <functional>
#include <memory>
#include <string>

namespace rg::ads::audience {

namespace detail {
// What the two kinds of ad share. Callbacks are single slots, set by the game before LoadAd.
// Ads are shared objects, so that an event in delivery keeps its ad alive.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  // The service delivers the ad's callbacks through this object: once it is destroyed, they
  // are no longer delivered.
  void Register(GameObject& object) {
    registered_ = &object;
    hasRegistered_ = true;
  }
  void LoadAd();
  bool IsValid() const { return loaded_ && !disposed_; }
  // False when nothing is loaded or another ad is on screen.
  bool Show();
  // No callback of this ad runs afterwards.
  void Dispose();

 protected:
  FullScreenAd(std::string placementId, const char* placement, bool video);
  bool Deliverable() const { return !disposed_ && (!hasRegistered_ || registered_.Get()); }
  void Call(const std::function<void()>& callback) const;
  virtual void Loaded() = 0;
  virtual void Failed(const std::string& error) = 0;
  virtual void Impression() = 0;
  virtual void Ended(AdEnd end) = 0;

 private:
  AdServices& services_;
  std::string placementId_;
  const char* placement_;
  bool video_;
  Ref<GameObject> registered_;
  bool hasRegistered_ = false;
  int loadGeneration_ = 0;
  bool loading_ = false;
  bool loaded_ = false;
  bool disposed_ = false;
};
}  // namespace detail

class InterstitialAd final : public detail::FullScreenAd {
 public:
  static std::shared_ptr<InterstitialAd> Create(std::string placementId);

  std::function<void()> didLoad;
  std::function<void(const std::string&)> didFailWithError;
  std::function<void()> willLogImpression;
  std::function<void()> didClick;
  std::function<void()> didClose;
  // The ad's screen went away; after a close on Android, or without one when the ad broke off.
  std::function<void()> activityDestroyed;

 private:
  explicit InterstitialAd(std::string placementId);
  void Loaded() override;
  void Failed(const std::string& error) override;
  void Impression() override;
  void Ended(AdEnd end) override;
};

class RewardedVideoAd final : public detail::FullScreenAd {
 public:
  static std::shared_ptr<RewardedVideoAd> Create(std::string placementId);

  std::function<void()> didLoad;
  std::function<void(const std::string&)> didFailWithError;
  std::function<void()> willLogImpression;
  std::function<void()> didClick;
  std::function<void()> didSucceed;  // the reward was validated by the server
  std::function<void()> didFail;     // not validated, or no answer from the server
  std::function<void()> didClose;
  std::function<void()> activityDestroyed;

 private:
  explicit RewardedVideoAd(std::string placementId);
  void Loaded() override;
  void Failed(const std::string& error) override;
  void Impression() override;
  void Ended(AdEnd end) override;
};

}  // namespace rg::ads::audience
