#include "app/content_check.h"

#include "content/levels/level_catalog.h"
#include "content/scenes/scenes.h"
#include "game/ads/orv_cross_promotion.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/menus/orv_level_selection.h"
#include "game/menus/orv_player_selection.h"
#include "platform/core/engine.h"

#include <cstdio>
#include <optional>
#include <string>

namespace app {
namespace {

// Gaps that the game reports and plays through; every other error would stop or break play.
bool IsPlayable(const rg::LogEntry& entry) {
  static const char* const kTolerated[] = {
      "No Objectives have been defined in the inspector !",
      "No Rewards have been defined in the inspector !",
  };
  for (const char* text : kTolerated)
    if (entry.text.find(text) != std::string::npos) return true;
  return entry.level != rg::LogLevel::Error;
}

struct Tally {
  int blocking = 0;
  int tolerated = 0;
};

// Loads the scene and plays two frames; prints what the log said about it, after `faults`
// found beforehand, which block play.
void CheckScene(rg::Engine& engine, const std::string& scene, const std::string& label, Tally& tally,
                const std::vector<std::string>& faults = {}) {
  for (const std::string& fault : faults) std::printf("%s: BLOCKING: %s\n", label.c_str(), fault.c_str());
  tally.blocking += static_cast<int>(faults.size());
  rg::LogCapture capture;
  engine.scenes().LoadScene(scene);
  engine.RunFrames(2, 1.0f / 60.0f);
  int problems = static_cast<int>(faults.size());
  for (const rg::LogEntry& entry : capture.entries()) {
    if (entry.level == rg::LogLevel::Info) continue;
    const bool playable = IsPlayable(entry);
    std::printf("%s: %s: %s\n", label.c_str(), playable ? "gap" : "BLOCKING", entry.text.c_str());
    ++(playable ? tally.tolerated : tally.blocking);
    ++problems;
  }
  if (problems == 0) std::printf("%s: ok\n", label.c_str());
}

// Reads every developer's promotion list as a panel would; an unusable list or entry is a gap,
// since the menus play on without the promotion.
void CheckPromotionLists(Tally& tally) {
  for (const Developers developer :
       {Developers::Alder, Developers::Birch, Developers::Cedar, Developers::Dogwood, Developers::Elder}) {
    const std::string label = "CrossPromotion " + std::string(DeveloperName(developer));
    rg::LogCapture capture;
    Orv_CrossPromotion::Initialized = false;
    Orv_CrossPromotion::PromoGames.clear();
    {
      rg::Engine engine;
      auto* promotion = engine.CreateObject("Check")->AddComponent<Orv_CrossPromotion>();
      promotion->Developr = developer;
      promotion->GetGames();
    }
    int problems = 0;
    for (const rg::LogEntry& entry : capture.entries()) {
      if (entry.level == rg::LogLevel::Info) continue;
      std::printf("%s: gap: %s\n", label.c_str(), entry.text.c_str());
      ++tally.tolerated;
      ++problems;
    }
    if (problems == 0) std::printf("%s: ok, %zu games\n", label.c_str(), Orv_CrossPromotion::PromoGames.size());
  }
  // The game reads its list afresh when it starts.
  Orv_CrossPromotion::Initialized = false;
  Orv_CrossPromotion::PromoGames.clear();
}

// The menus hand the gameplay scene a level and a character: every level button must name a
// level it has and every roster entry a body it can place.
void CheckMenusAgainstGameplay(rg::Engine& engine, int levels, int bodies, Tally& tally) {
  rg::LogCapture quiet;
  engine.scenes().LoadScene("LevelSelection");
  engine.RunFrames(1, 1.0f / 60.0f);
  const Orv_LevelSelection* map = engine.FindObjectOfType<Orv_LevelSelection>();
  const int buttons = map ? static_cast<int>(map->levelButtons().size()) : 0;
  engine.scenes().LoadScene("PlayerSelection");
  engine.RunFrames(1, 1.0f / 60.0f);
  const Orv_PlayerSelection* screen = engine.FindObjectOfType<Orv_PlayerSelection>();
  const int roster = screen ? static_cast<int>(screen->Players.size()) : 0;
  if (buttons > levels) {
    std::printf("LevelSelection: BLOCKING: %d level buttons, but the gameplay scene has %d levels\n", buttons, levels);
    ++tally.blocking;
  } else if (buttons < levels) {
    std::printf("LevelSelection: gap: %d level buttons for %d levels\n", buttons, levels);
    ++tally.tolerated;
  }
  if (roster > bodies || roster == 0) {
    std::printf("PlayerSelection: BLOCKING: %d characters, but the gameplay scene has %d bodies\n", roster, bodies);
    ++tally.blocking;
  }
  if (buttons == levels && roster > 0 && roster <= bodies)
    std::printf("Menus: ok, %d levels on the map, %d characters in the showroom\n", buttons, roster);
}

}  // namespace

int CheckContent() {
  rg::Log::SetConsole(false);
  Tally tally;
  {
    rg::Engine engine;
    content::RegisterScenes(engine);
    for (int i = 0; i < engine.scenes().SceneCount(); ++i) {
      const std::string name = engine.scenes().SceneName(i);
      if (name == "GamePlay") continue;
      CheckScene(engine, name, name, tally);
    }
    int levels = 0;
    int bodies = 0;
    // The designs as the scene reads them; a file that cannot be read is reported by the scene.
    std::string catalogError;
    const std::optional<content::LevelCatalog> catalog = content::LoadCatalog(content::DefaultCatalogPath(), catalogError);
    auto faultsOf = [&](int level) {
      const bool known = catalog && level >= 1 && level <= static_cast<int>(catalog->levels.size());
      return known ? content::WinningFaults(catalog->levels[static_cast<size_t>(level) - 1]) : std::vector<std::string>{};
    };
    GameManager::Instance().CurrentLevel = 1;
    CheckScene(engine, "GamePlay", "GamePlay level 1", tally, faultsOf(1));
    if (const Orv_GameController* controller = GameManager::FindController()) {
      levels = controller->PlayableLevels;
      bodies = static_cast<int>(controller->PlayerBody.size());
    } else {
      std::printf("GamePlay: BLOCKING: no object tagged GameController carries the controller\n");
      ++tally.blocking;
    }
    for (int level = 2; level <= levels; ++level) {
      GameManager::Instance().CurrentLevel = level;
      CheckScene(engine, "GamePlay", "GamePlay level " + std::to_string(level), tally, faultsOf(level));
    }
    GameManager::Instance().CurrentLevel = 1;
    CheckMenusAgainstGameplay(engine, levels, bodies, tally);
  }
  CheckPromotionLists(tally);
  std::printf("content check: %d blocking, %d tolerated\n", tally.blocking, tally.tolerated);
  return tally.blocking > 0 ? 1 : 0;
}

}  // namespace app
