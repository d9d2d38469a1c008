#include "game/menus/orv_player_selection.h"

#include "game/persistence/save_data.h"
#include "game/persistence/save_load.h"
#include "platform/core/engine.h"

#include <string>

RG_REGISTER(Orv_PlayerSelection, RG_METHOD(UpdateCoins))

Orv_PlayerSelection* Orv_PlayerSelection::Instance() {
  instance = rg::Engine::HasCurrent() ? rg::Engine::Current().FindObjectOfType<Orv_PlayerSelection>() : nullptr;
  return instance.Get();
}

void Orv_PlayerSelection::UpdateCoins() {
  Orv_SaveLoad::SaveProgress();
  const std::string coins = std::to_string(SaveData::Instance ? SaveData::Instance->Coins : 0);
  if (rg::Text* text = Selection_UI.TotalcashText.Get()) text->SetText(coins);
  if (rg::Text* text = Selection_UI.TotalCashTxtStore.Get()) text->SetText(coins);
}
