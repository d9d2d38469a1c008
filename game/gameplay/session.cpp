#include "game/gameplay/session.h"

#include "game/gameplay/game_manager.h"
#include "game/persistence/save_load.h"
#include "platform/audio/listener.h"
#include "platform/core/log.h"

#include <memory>

namespace session {

void InitializeGame() {
  GameManager& game = GameManager::Instance();
  if (game.Initialized) return;
  SaveData::Instance = std::make_shared<SaveData>();
  Orv_SaveLoad::LoadProgress();
  game.Initialized = true;
}

void Kangerkhana() {
  // Without a record (progress never loaded) the game plays with sound, as a new game would.
  const bool soundOn = !SaveData::Instance || SaveData::Instance->Sound;
  rg::AudioListener::SetPaused(!soundOn);
}

void BandBaja(bool soundOn) {
  if (!SaveData::Instance) {
    // Saving a record made up here would overwrite the player's file with a new game.
    rg::Log::Error("Sound setting not saved: progress has not been loaded");
    rg::AudioListener::SetPaused(!soundOn);
    return;
  }
  SaveData::Instance->Sound = soundOn;
  Kangerkhana();
  Orv_SaveLoad::SaveProgress();
}

}  // namespace session
