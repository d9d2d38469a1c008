/*
 * Passes fixed sequence numbers to the ad manager, one lower than the method's own number, and
 * does nothing without a manager instance.
 */
#include "game/ads/testing.h"

#include "game/ads/ad_manager.h"

RG_REGISTER(Testing, RG_METHOD(ShowAd1), RG_METHOD(ShowAd2), RG_METHOD(ShowAd3), RG_METHOD(ShowAd4))

namespace {
void Show(int sequence) {
  if (AdManager* manager = AdManager::Instance()) manager->ShowSequence(sequence);
}
}  // namespace

void Testing::ShowAd1() { Show(0); }
void Testing::ShowAd2() { Show(1); }
void Testing::ShowAd3() { Show(2); }
void Testing::ShowAd4() { Show(3); }
