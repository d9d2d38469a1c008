/*
 * Hides the offer wall panel at the start; its button method does nothing.
 */
#include "game/ads/orv_offer_wall.h"

RG_REGISTER(Orv_OfferWall, RG_METHOD(ShowRewardedVideo))

void Orv_OfferWall::Start() {
  if (rg::GameObject* panel = OfferWall.Get()) panel->SetActive(false);
}

void Orv_OfferWall::ShowRewardedVideo() {}
