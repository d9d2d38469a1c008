/*
 * Builds the store address from two settings, the package name feeding the address's default, and
 * opens it when content calls OpenLink.
 */
#include "game/gameplay/my_advertisement.h"

#include "platform/io/settings.h"
#include "platform/io/url.h"

RG_REGISTER(MyAdvertisement, RG_METHOD(OpenLink))

std::string MyAdvertisement::StoreUrl() {
  const std::string package = rg::Settings::GetString("PackageIdentifier", kDefaultPackageIdentifier);
  return rg::Settings::GetString("GameStoreUrl", "market://details?id=" + package);
}

void MyAdvertisement::OpenLink() { rg::Url::Open(StoreUrl()); }
