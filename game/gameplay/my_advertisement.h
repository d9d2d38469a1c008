// The in-house promotion panel shown on pause and at a level's outcome; its button opens this
// game's page in the app store.
#pragma once

#include "platform/core/component.h"

#include <string>

class MyAdvertisement : public rg::Component {
  RG_COMPONENT(MyAdvertisement, rg::Component)

  void OpenLink();

  // The address opened: the setting "GameStoreUrl", by default the store page of the package
  // named by the setting "PackageIdentifier".
  static std::string StoreUrl();
  static constexpr const char* kDefaultPackageIdentifier = "com.robotgame.robotgame";
};
