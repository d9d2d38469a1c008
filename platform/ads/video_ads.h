// Stand-in of the video ad network, identified by a game id. Its placements are
// "video.<placement id>" in the settings (see ad_config.h); the network knows its default
// placement "video", the placement "rewardedVideo" and every placement the settings name.
//
// After Initialize every placement loads by itself, retries after a failed load, and loads its
// next ad once a shown one has left the screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rg::ads::video {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

inline constexpr std::string_view kDefaultPlacement = "video";

bool isSupported();
bool isInitialized();
// Later calls are ignored.
void Initialize(const std::string& gameId);
const std::string& gameId();
// The default placement.
bool IsReady();
bool IsReady(std::string_view placementId);
// The default placement, without a result. False when nothing was put on screen.
bool Show();
// A placement that is not ready, or a show while another ad is on screen, reports Failed, on a
// later frame like every result, and returns false.
bool Show(std::string_view placementId, ShowOptions options);

}  // namespace rg::ads::video
