/*
 * Turns load and show outcomes from the ad services into the callback slots of interstitials and
 * rewarded videos. LoadAd draws its outcome at once and delivers it after the placement's load
 * time; Show hands the services closures that lead to the subclass's Impression and Ended.
 * Deliverable stands before each delivery, so disposing the ad or destroying its registered object
 * silences it. One load pays for one show: a successful Show clears loaded_, and LoadAd must run
 * again.
 */
#include "platform/ads/audience.h"

#include "platform/core/application.h"

namespace rg::ads::audience {
namespace {
constexpr const char* kService = "Audience Network";

bool ActivityGoesAfterClose() { return Application::platform() == RuntimePlatform::Android; }
}  // namespace

namespace detail {

FullScreenAd::FullScreenAd(std::string placementId, const char* placement, bool video)
    : services_(AdServices::Current()), placementId_(std::move(placementId)), placement_(placement), video_(video) {}

void FullScreenAd::Call(const std::function<void()>& callback) const {
  // Checked anew for each callback: when didClose disposes the ad, the activityDestroyed that
  // would follow it is dropped.
  if (!Deliverable() || !callback) return;
  const auto copy = callback;  // the callback may set a new one
  copy();
}

void FullScreenAd::LoadAd() {
  if (disposed_ || loading_) return;
  loading_ = true;
  loaded_ = false;
  const int generation = ++loadGeneration_;
  const auto outcome = services_.BeginLoad(placement_, placementId_);
  // The timer holds the ad weakly, unlike Show: an ad dropped while loading can be freed, and its
  // result is then discarded.
  services_.After(services_.Behaviour(placement_).loadSeconds, [weak = weak_from_this(), generation, outcome] {
    const auto self = weak.lock();
    if (!self || self->disposed_ || self->loadGeneration_ != generation) return;
    // The flags settle before the callbacks run, so didLoad can call Show and didFailWithError can
    // call LoadAd again at once.
    self->loading_ = false;
    self->loaded_ = outcome.fills;
    if (!self->Deliverable()) return;
    if (outcome.fills) self->Loaded();
    else self->Failed(outcome.message);
  });
}

bool FullScreenAd::Show() {
  if (!IsValid()) return false;
  // On screen the ad lives on even when the game lets go of its handle, as a real one does.
  const auto self = shared_from_this();
  ShowRequest request{kService, placement_, placementId_, video_,
                      [self] {
                        if (self->Deliverable()) self->Impression();
                      },
                      [self](AdEnd end) {
                        if (self->Deliverable()) self->Ended(end);
                      }};
  if (!services_.Show(std::move(request))) return false;
  // Cleared only once the services accept the request; a refused show keeps the loaded ad for
  // another try.
  loaded_ = false;
  return true;
}

void FullScreenAd::Dispose() {
  disposed_ = true;
  loaded_ = false;
  loading_ = false;
}

}  // namespace detail

// ---------------------------------------------------------------- interstitial

InterstitialAd::InterstitialAd(std::string placementId)
    : FullScreenAd(std::move(placementId), "audience.interstitial", false) {}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string placementId) {
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(placementId)));
}

void InterstitialAd::Loaded() { Call(didLoad); }

void InterstitialAd::Failed(const std::string& error) {
  if (didFailWithError) {
    const auto copy = didFailWithError;
    copy(error);
  }
}

void InterstitialAd::Impression() { Call(willLogImpression); }

void InterstitialAd::Ended(AdEnd end) {
  // An ad that broke off reports no close, only that its screen is gone.
  if (end == AdEnd::Failed) return Call(activityDestroyed);
  Call(didClose);
  if (ActivityGoesAfterClose()) Call(activityDestroyed);
}

// ---------------------------------------------------------------- rewarded video

RewardedVideoAd::RewardedVideoAd(std::string placementId)
    : FullScreenAd(std::move(placementId), "audience.rewarded", true) {}

std::shared_ptr<RewardedVideoAd> RewardedVideoAd::Create(std::string placementId) {
  return std::shared_ptr<RewardedVideoAd>(new RewardedVideoAd(std::move(placementId)));
}

void RewardedVideoAd::Loaded() { Call(didLoad); }

void RewardedVideoAd::Failed(const std::string& error) {
  if (didFailWithError) {
    const auto copy = didFailWithError;
    copy(error);
  }
}

void RewardedVideoAd::Impression() { Call(willLogImpression); }

void RewardedVideoAd::Ended(AdEnd end) {
  if (end == AdEnd::Failed) return Call(activityDestroyed);
  // The reward comes before the close. A skipped video gets didClose without didSucceed.
  if (end == AdEnd::Finished) Call(didSucceed);
  Call(didClose);
  if (ActivityGoesAfterClose()) Call(activityDestroyed);
}

}  // namespace rg::ads::audience
