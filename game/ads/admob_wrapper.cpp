/*
 * Keeps an AdMob interstitial in supply, so that its user requests it once and afterwards only
 * shows it. RequestInterstitial creates the ad, hooks up its events and starts the load; a close
 * or a failed load leads back there through ReinitializeIterstitial. ShowInterstitial reads the
 * state these events leave: shown already, given up, loaded or still loading. The banner has no
 * such cycle, and its events are only logged.
 */
#include "game/ads/admob_wrapper.h"

#include "platform/core/log.h"

using rg::Log::Info;
using namespace rg::ads::admob;

namespace {
// Failures after which the interstitial is retried at once; the next one gives up for good.
constexpr int kInterstitialRetries = 20;
}  // namespace

AdMob::~AdMob() {
  // Either ad may never have been requested, so both pointers can be null.
  if (interstitial) interstitial->Destroy();
  if (bannerView) bannerView->Destroy();
}

void AdMob::RequestBanner(const std::string& adID, const AdSize& adSize, AdPosition adPosition) {
  bannerView = BannerView::Create(adID, adSize, adPosition);
  // The wrapper destroys its ads when it goes, so the handlers may refer to it.
  bannerView->onAdLoaded.Subscribe([this] { HandleAdLoaded(); });
  bannerView->onAdFailedToLoad.Subscribe([this](const AdFailedToLoadEventArgs& a) { HandleAdFailedToLoad(a); });
  bannerView->onAdOpening.Subscribe([this] { HandleAdOpened(); });
  bannerView->onAdClosed.Subscribe([this] { HandleAdClosing(); });
  bannerView->onAdClosed.Subscribe([this] { HandleAdClosed(); });
  bannerView->onAdLeavingApplication.Subscribe([this] { HandleAdLeftApplication(); });
  bannerView->LoadAd(createAdRequest());
}

AdRequest AdMob::createAdRequest() { return AdRequest::Builder().AddExtra("color_bg", "9B30FF").Build(); }

void AdMob::RequestInterstitial(const std::string& adID) {
  // Kept because the close and failure handlers have no id at hand when they request the next ad.
  interstitialID = adID;
  interstitial = InterstitialAd::Create(adID);
  interstitial->onAdLoaded.Subscribe([this] { HandleInterstitialLoaded(); });
  interstitial->onAdFailedToLoad.Subscribe(
      [this](const AdFailedToLoadEventArgs& a) { HandleInterstitialFailedToLoad(a); });
  interstitial->onAdOpening.Subscribe([this] { HandleInterstitialOpened(); });
  interstitial->onAdClosed.Subscribe([this] { HandleInterstitialClosing(); });
  interstitial->onAdClosed.Subscribe([this] { HandleInterstitialClosed(); });
  interstitial->onAdLeavingApplication.Subscribe([this] { HandleInterstitialLeftApplication(); });
  interstitial->LoadAd(createAdRequest());
  // Lets ShowInterstitial offer the new ad; interstitialStopped is left as it is, so giving up is
  // not undone by a new request.
  interstitialShowed = false;
}

void AdMob::ReinitializeIterstitial() {
  // The old ad is destroyed while the pointer still refers to it, since RequestInterstitial
  // replaces the pointer.
  if (interstitial) interstitial->Destroy();
  RequestInterstitial(interstitialID);
  interstitialShowed = false;
}

bool AdMob::ShowInterstitial() {
  // interstitialShowed holds from a successful show until the close handler has requested the next
  // ad, so one ad is not shown twice. Nothing clears interstitialStopped.
  if (interstitialShowed || interstitialStopped) {
    Info("Interstitial already showed");
    return false;
  }
  if (interstitial && interstitial->IsLoaded()) {
    // Refused while another ad is on screen: it stays loaded for a later step.
    if (!interstitial->Show()) return false;
    interstitialShowed = true;
    return true;
  }
  Info("Interstitial is not ready yet.");
  return false;
}

void AdMob::HandleAdLoaded() { Info("HandleAdLoaded event received."); }
void AdMob::HandleAdFailedToLoad(const AdFailedToLoadEventArgs& args) {
  Info("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void AdMob::HandleAdOpened() { Info("HandleAdOpened event received"); }
void AdMob::HandleAdClosing() { Info("HandleAdClosing event received"); }
void AdMob::HandleAdClosed() { Info("HandleAdClosed event received"); }
void AdMob::HandleAdLeftApplication() { Info("HandleAdLeftApplication event received"); }

void AdMob::HandleInterstitialLoaded() { Info("HandleInterstitialLoaded event received."); }

void AdMob::HandleInterstitialFailedToLoad(const AdFailedToLoadEventArgs& args) {
  Info("HandleInterstitialFailedToLoad event received with message: " + args.Message);
  Info(args.ToString());
  // The value before the increment is compared: failures 1 to 20 see 0 to 19 and retry, and
  // failure 21 sees 20 and stops for good. Successful loads in between do not lower the count.
  const int failedBefore = interstitialFailedCounter++;
  if (failedBefore < kInterstitialRetries) ReinitializeIterstitial();
  else interstitialStopped = true;
}

void AdMob::HandleInterstitialOpened() { Info("HandleInterstitialOpened event received"); }
void AdMob::HandleInterstitialClosing() { Info("HandleInterstitialClosing event received"); }
// Closing is what starts the next load, so the following ad has the time until the next request to
// arrive.
void AdMob::HandleInterstitialClosed() {
  Info("HandleInterstitialClosed event received");
  ReinitializeIterstitial();
}
void AdMob::HandleInterstitialLeftApplication() { Info("HandleInterstitialLeftApplication event received"); }
