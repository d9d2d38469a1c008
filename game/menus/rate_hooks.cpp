#include "game/menus/rate_hooks.h"

#include "game/gameplay/my_advertisement.h"
#include "game/persistence/save_load.h"
#include "platform/core/log.h"
#include "platform/packages/rate/rate_popup.h"

namespace rate_hooks {
namespace {

void RateDealtWith() {
  if (!SaveData::Instance) {
    // Saving a record made up here would overwrite the player's file with a new game.
    rg::Log::Error("Rating outcome not saved: progress has not been loaded");
    return;
  }
  SaveData::Instance->RateOkay = true;
  Orv_SaveLoad::SaveProgress();
}

}  // namespace

void Install() {
  rg::rate::SetStoreUrl(MyAdvertisement::StoreUrl());
  rg::rate::SetHooks({.markedAsSeen = RateDealtWith, .neverShowAgain = RateDealtWith});
}

}  // namespace rate_hooks
