/*
 * Maps three kinds of ad onto the shared ad services. LoadAd takes its outcome from BeginLoad at
 * once, but the flags change and the events fire in an action queued for when the load time is up.
 * Banners then publish themselves straight to the overlay, while interstitials and the rewarded
 * video wait for Show and turn the opened and ended callbacks into their own events. Banners and
 * interstitials are shared objects whose callbacks manage their lifetime; the rewarded video is a
 * single object held by the engine.
 */
#include "platform/ads/admob.h"

namespace rg::ads::admob {
namespace {

constexpr const char* kService = "AdMob";

// Holds the service's one rewarded-video object for the engine's lifetime.
struct SharedRewardedVideo final : EngineSystem {
  // Fetching AdServices through the engine here ties the ad to that engine's services, whichever
  // engine is current later.
  explicit SharedRewardedVideo(Engine& engine) : ad(engine.System<AdServices>()) {}
  RewardBasedVideoAd ad;
};

}  // namespace

const AdSize AdSize::Banner{AdSizeKind::Banner, 320, 50};
const AdSize AdSize::MediumRectangle{AdSizeKind::MediumRectangle, 300, 250};
const AdSize AdSize::IABBanner{AdSizeKind::IABBanner, 468, 60};
const AdSize AdSize::Leaderboard{AdSizeKind::Leaderboard, 728, 90};
const AdSize AdSize::SmartBanner{AdSizeKind::SmartBanner, 0, 0};

std::string AdSize::ToString() const {
  if (kind == AdSizeKind::SmartBanner) return "smart";
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string_view AdPositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
    case AdPosition::Center: return "center";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "top";
}

std::string AdFailedToLoadEventArgs::ToString() const { return "AdFailedToLoadEventArgs(Message: " + Message + ")"; }

// ---------------------------------------------------------------- banner

BannerView::BannerView(AdServices& services, std::string adUnitId, AdSize size, AdPosition position)
    : services_(services), unit_(std::move(adUnitId)), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
  // The constructor is private, so std::make_shared can't call it. Ownership by a shared_ptr is
  // required, because LoadAd relies on weak_from_this.
  return std::shared_ptr<BannerView>(new BannerView(AdServices::Current(), std::move(adUnitId), size, position));
}

// A banner that is let go of without Destroy stays where it is, as with the real service.
BannerView::~BannerView() = default;

void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  // A newer load supersedes an older one: if a second LoadAd raises the number to 2 before the
  // first is delivered, the first finds 1 against 2 and drops out silently. Both still count in
  // the placement's statistics.
  const int generation = ++loadGeneration_;
  const auto outcome = services_.BeginLoad("admob.banner", unit_, request.extras);
  // The weak pointer lets a pending load lapse when the game drops the banner. Once locked, it
  // keeps the banner alive while its handlers run.
  services_.After(services_.Behaviour("admob.banner").loadSeconds, [weak = weak_from_this(), generation, outcome] {
    const auto self = weak.lock();
    if (!self || self->destroyed_ || self->loadGeneration_ != generation) return;
    if (!outcome.fills) return self->onAdFailedToLoad.Raise({outcome.message});
    self->loaded_ = true;
    self->Publish();
    self->onAdLoaded.Raise();
  });
}

void BannerView::Publish() {
  // All three conditions must hold, otherwise the overlay's banner is cleared. Show before the
  // load completes therefore displays nothing yet, and Hide during a load keeps the banner hidden
  // when it arrives.
  if (loaded_ && visible_ && !destroyed_)
    services_.SetBanner(BannerOnScreen{unit_, size_.ToString(), std::string(AdPositionName(position_))});
  else
    services_.SetBanner(std::nullopt);
}

void BannerView::Show() {
  visible_ = true;
  Publish();
}

void BannerView::Hide() {
  visible_ = false;
  Publish();
}

void BannerView::Destroy() {
  if (destroyed_) return;
  // Set before Publish, which reads it and so takes the branch that removes the banner.
  destroyed_ = true;
  Publish();
}

// ---------------------------------------------------------------- interstitial

InterstitialAd::InterstitialAd(AdServices& services, std::string adUnitId)
    : services_(services), unit_(std::move(adUnitId)) {}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(AdServices::Current(), std::move(adUnitId)));
}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::LoadAd(const AdRequest& request) {
  // An interstitial holds one ad at a time: a repeated call is dropped without counting as a load
  // until the pending one fails or the loaded one is shown.
  if (destroyed_ || loading_ || loaded_) return;
  loading_ = true;
  const int generation = ++loadGeneration_;
  const auto outcome = services_.BeginLoad("admob.interstitial", unit_, request.extras);
  services_.After(services_.Behaviour("admob.interstitial").loadSeconds, [weak = weak_from_this(), generation, outcome] {
    const auto self = weak.lock();
    if (!self || self->destroyed_ || self->loadGeneration_ != generation) return;
    // Cleared before either event is raised, so a failure handler may call LoadAd again right
    // away.
    self->loading_ = false;
    if (!outcome.fills) return self->onAdFailedToLoad.Raise({outcome.message});
    self->loaded_ = true;
    self->onAdLoaded.Raise();
  });
}

bool InterstitialAd::Show() {
  if (!IsLoaded()) return false;
  // On screen the ad lives on even when the game lets go of its handle, as a real one does.
  const auto self = shared_from_this();
  ShowRequest request{kService, "admob.interstitial", unit_, false,
                      [self] {
                        if (!self->destroyed_) self->onAdOpening.Raise();
                      },
                      [self](AdEnd) {
                        if (!self->destroyed_) self->onAdClosed.Raise();
                      }};
  // The loaded flag is dropped only once the services accept the request, so a refused ad can be
  // tried again without a new load.
  if (!services_.Show(std::move(request))) return false;
  loaded_ = false;
  return true;
}

void InterstitialAd::Destroy() {
  destroyed_ = true;
  loaded_ = false;
  loading_ = false;
}

// ---------------------------------------------------------------- rewarded video

RewardBasedVideoAd& RewardBasedVideoAd::Instance() { return Engine::Current().System<SharedRewardedVideo>().ad; }

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
  // Counted ahead of the early return: three calls during one load give 3 here but a single load
  // in the placement's statistics. The ignored calls also leave the unit id unchanged.
  ++loadRequests_;
  if (loading_ || loaded_) return;
  loading_ = true;
  unit_ = adUnitId;
  const auto outcome = services_.BeginLoad("admob.rewarded", unit_, request.extras);
  // Captures the bare pointer, unlike the other two ads, because this object isn't shared: it must
  // outlive its queued actions, which the engine-held instance is there for.
  services_.After(services_.Behaviour("admob.rewarded").loadSeconds, [this, outcome] {
    loading_ = false;
    if (!outcome.fills) return onAdFailedToLoad.Raise({outcome.message});
    loaded_ = true;
    onAdLoaded.Raise();
  });
}

bool RewardBasedVideoAd::Show() {
  if (!loaded_) return false;
  ShowRequest request{kService, "admob.rewarded", unit_, true,
                      [this] {
                        onAdOpening.Raise();
                        onAdStarted.Raise();
                      },
                      [this](AdEnd end) {
                        // The reward comes before the close event, so a close handler can already
                        // tell whether it was earned. A skipped or failed video raises the close
                        // event alone.
                        if (end == AdEnd::Finished) onAdRewarded.Raise(Reward{"coins", 1.0});
                        onAdClosed.Raise();
                      }};
  if (!services_.Show(std::move(request))) return false;
  loaded_ = false;
  return true;
}

}  // namespace rg::ads::admob
