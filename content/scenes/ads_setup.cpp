/*
 * Creates one object with the ad manager and fills its table of sequences: networks in order, a
 * fail-over and a skip-first flag. The entries are numbered by their use, so their order matters:
 * inserting one in the middle shifts the meaning of those after it.
 */
#include "content/scenes/ads_setup.h"

#include "game/ads/ad_manager.h"
#include "platform/core/engine.h"

namespace content {

void AddAdManager(rg::Engine& engine) {
  auto* ads = engine.CreateObject("AdManager")->AddComponent<AdManager>();
  // Its parameters follow the columns of the table below: the networks, the fail-over, the
  // skip-first flag.
  auto sequence = [](std::vector<AdNetwork> placements, AdNetwork failOver, bool skipFirst) {
    AdSequence s;
    s.adSequence = std::move(placements);
    s.failOver = failOver;
    s.skipFirst = skipFirst;
    return s;
  };
  using N = AdNetwork;
  ads->adSequences = {
      sequence({N::ADMOBINTERSTITIAL, N::VIDEOADS}, N::FACEBOOKINTERSTITIAL, true),     // 0: play from the menu
      sequence({N::FACEBOOKINTERSTITIAL, N::ADMOBINTERSTITIAL}, N::VIDEOADS, true),     // 1: back key, level map
      sequence({N::ADMOBINTERSTITIAL, N::FACEBOOKINTERSTITIAL}, N::EMPTY, false),       // 2: pause
      sequence({N::VIDEOADS, N::ADMOBINTERSTITIAL, N::FACEBOOKINTERSTITIAL}, N::ADMOBINTERSTITIAL, true),  // 3: outcome
      sequence({N::ADMOBREWARDEDVIDEO, N::VIDEOADSREWARDEDVIDEO}, N::VIDEOADSREWARDEDVIDEO, false),  // 4: rewarded
  };
}

}  // namespace content
