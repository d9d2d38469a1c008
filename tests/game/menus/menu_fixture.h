// What the front-end screens' tests share: an ad manager that shows nothing, and save files
// written as a player's earlier session would have left them.
#pragma once

#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_load.h"
#include "platform/core/engine.h"

#include <functional>
#include <memory>

namespace menus_test {

// The screens ask for ad sequences; these `count` sequences hold nothing to show.
inline AdManager* AddSilentAds(rg::Engine& engine, int count) {
  auto* ads = engine.CreateObject("AdManager")->AddComponent<AdManager>();
  for (int i = 0; i < count; ++i) {
    AdSequence s;
    s.adSequence.assign(100, AdNetwork::EMPTY);
    s.skipFirst = false;
    ads->adSequences.push_back(s);
  }
  return ads;
}

// A save file as `change` leaves a new game, with nothing loaded in this process.
inline void SaveWith(const std::function<void(SaveData&)>& change) {
  SaveData::Instance = std::make_shared<SaveData>();
  change(*SaveData::Instance);
  Orv_SaveLoad::SaveProgress();
  SaveData::Instance.reset();
  GameManager::Instance().Initialized = false;
}

}  // namespace menus_test
