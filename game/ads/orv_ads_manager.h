// An ads facade that the screens could have used; nothing calls it and it does nothing. The
// screens ask AdManager for sequences instead.
#pragma once

#include <string>

class Orv_AdsManager {
 public:
  static void ShowInterstitial(int sequenceID, const std::string& SceneName) {}
  static void ShowRewardedVideo(int sequenceID, const std::string& SceneName) {}
  static void ShowBanner(int sequenceID, const std::string& SceneName) {}
  static void HideBanner() {}
};
