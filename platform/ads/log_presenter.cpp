// The presenter of a build without the interface layer: what goes on screen is only logged.
#include "platform/ads/ad_services.h"

#include "platform/core/log.h"

namespace rg::ads {
namespace {

class LogPresenter final : public AdPresenter {
 public:
  void Open(const AdOnScreen& ad) override { Log::Info("Ad on screen: " + ad.service + " " + ad.placement); }
  void Update(const AdOnScreen&) override {}
  void Close() override {}
  void SetBanner(const BannerOnScreen*) override {}
};

}  // namespace

std::unique_ptr<AdPresenter> MakeLogPresenter() { return std::make_unique<LogPresenter>(); }

#ifndef RG_ADS_OVERLAY
std::unique_ptr<AdPresenter> MakeDefaultPresenter(AdServices&) { return MakeLogPresenter(); }
#endif

}  // namespace rg::ads
