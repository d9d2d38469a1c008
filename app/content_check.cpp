#include "app/content_check.h"

#include "content/levels/level_catalog.h"
#include "content/scenes/scenes.h"
#include "game/ads/orv_cross_promotion.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/menus/orv_level_selection.h"
#include "game/menus/orv_player_selection.h"
#include "content/models/model_library.h"
#include "game/characters/third_person_character.h"
#include "game/world/enemies.h"
#include "game/world/targets.h"
#include "game/world/weapons.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/nav/navigation.h"
#include "platform/io/files.h"
#include "platform/physics/physics.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace app {
namespace {

constexpr float kOnMesh = 2.0f;        // how far below or beside a point the mesh may be found
constexpr float kOnMeshAcross = 0.5f;  // a route point this far beside the mesh is still on it
constexpr float kReach = 1.0f;         // a walk ending this near a marker's box enters it
constexpr float kReachEnemy = 2.0f;    // a walk ending this near an enemy stands beside it
constexpr float kFallbackWalk = 1.8f;  // units per second, when content lacks the walk

// Gaps that the game reports and plays through; every other error would stop or break play.
bool IsPlayable(const rg::LogEntry& entry) {
  // Matched as substrings, so extra words around one of these texts do no harm, but rewording the
  // message itself in the game turns a logged error from a gap into a blocker.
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

std::string Where(const rg::Vec3& p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

float PathLength(const std::vector<rg::Vec3>& corners) {
  float length = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

// Horizontal distance from `p` to the box of `marker`'s box collider, or to its origin without one.
float DistanceToMarker(const rg::GameObject& marker, const rg::Vec3& p) {
  const rg::BoxCollider* box = marker.GetComponent<rg::BoxCollider>();
  const rg::Transform& t = marker.transform();
  if (!box) return glm::length(rg::Vec2(p.x - t.position().x, p.z - t.position().z));
  const rg::Vec3 local = t.InverseTransformPoint(p) - box->center();
  const rg::Vec3 half = box->size() * 0.5f;
  const rg::Vec3 outside = glm::max(glm::abs(local) - half, rg::Vec3(0.0f));
  const rg::Vec3 scale = t.lossyScale();
  return glm::length(rg::Vec2(outside.x * scale.x, outside.z * scale.z));
}

// The speed at which the chosen robot walks: its walk's own pace, over the stride of its model.
float WalkingSpeed(const Orv_GameController& c, rg::Engine& engine) {
  float stride = 1.0f;
  for (const rg::Ref<rg::GameObject>& body : c.PlayerBody)
    if (const rg::GameObject* b = body.Get())
      if (const auto* motor = b->GetComponent<ThirdPersonCharacterPell>()) {
        stride = motor->m_MoveSpeedMultiplier;
        break;
      }
  const auto walk = engine.System<content::ModelLibrary>().ClipOrStill("walker", "Walk");
  const float pace = walk && walk->rootVelocity.z > 0.0f ? walk->rootVelocity.z : kFallbackWalk;
  return pace * stride;
}

}  // namespace

std::vector<std::string> LevelPlayFaults(rg::Engine& engine, int level) {
  std::vector<std::string> faults;
  const Orv_GameController* c = GameManager::FindController();
  if (!c || level < 1 || level > static_cast<int>(c->Levels.size())) return faults;
  const size_t index = static_cast<size_t>(level - 1);
  const Level_Data& data = c->Levels[index];
  const std::string name = "level " + std::to_string(level);
  const rg::GameObject* spawn = index < c->SpawnPoints.size() ? c->SpawnPoints[index].Get() : nullptr;
  if (!spawn) return {name + " has no spawn point"};

  // Route points and weapons, for everything of the level's world.
  if (const rg::GameObject* world = data.LevelObject.Get()) {
    for (const Waypoint* point : world->GetComponentsInChildren<Waypoint>(true)) {
      const rg::Vec3 at = point->transform().position();
      rg::NavMeshHit ground;
      const bool on = rg::NavMesh::SamplePosition(at, ground, kOnMesh) &&
                      glm::length(rg::Vec2(ground.position.x - at.x, ground.position.z - at.z)) <= kOnMeshAcross;
      if (!on) faults.push_back(name + ": route point " + point->gameObject().Path() + " at " + Where(at) +
                                " is off the navigation mesh");
    }
    for (const PatrolBase* enemy : world->GetComponentsInChildren<PatrolBase>(true))
      if (!enemy->gameObject().GetComponentInChildren<WeaponController>(true))
        faults.push_back(name + ": " + enemy->gameObject().Path() + " patrols to attack but carries no weapon");
    for (const WeaponLauncher* launcher : world->GetComponentsInChildren<WeaponLauncher>(true)) {
      const std::string gun = launcher->gameObject().Path();
      if (!launcher->Missile) faults.push_back(name + ": the weapon " + gun + " has nothing to fire");
      if (!launcher->InfinityAmmo && (launcher->AmmoMax <= 0 || launcher->Ammo <= 0))
        faults.push_back(name + ": the weapon " + gun + " has no ammunition");
    }
  }

  // The level starts on its baked mesh only while that was baked of the level as it is now.
  const rg::BakedMeshReport& baked = rg::NavMesh::Baked();
  const char* fix = "run scripts/bake-navmesh";
  switch (baked.state) {
    case rg::BakedMeshState::Missing:
      faults.push_back(name + ": no navigation mesh is baked for it (" + baked.file + "): " + fix);
      break;
    case rg::BakedMeshState::Stale:
      faults.push_back(name + ": its baked navigation mesh " + baked.file +
                       " was baked of other geometry (the level changed since): " + fix);
      break;
    case rg::BakedMeshState::Damaged:
      faults.push_back(name + ": its baked navigation mesh " + baked.file + " is damaged (" + baked.reason + "): " + fix);
      break;
    case rg::BakedMeshState::NotNamed:
    case rg::BakedMeshState::Loaded: break;
  }

  // The objectives' markers, in the order they become current.
  rg::NavMeshHit start;
  const rg::Vec3 origin = spawn->transform().position();
  if (!rg::NavMesh::SamplePosition(origin, start, kOnMesh)) {
    faults.push_back(name + ": the spawn point at " + Where(origin) + " is off the navigation mesh");
    return faults;
  }
  rg::Vec3 from = start.position;
  float route = 0.0f;
  for (size_t i = 0; i < data.Objectives.size(); ++i) {
    const rg::GameObject* marker = data.Objectives[i].FinishPoint.Get();
    if (!marker) continue;  // completed by a report: an enemy destroyed
    const std::vector<rg::Vec3> walk = rg::NavMesh::CalculatePath(from, marker->transform().position());
    if (walk.empty() || DistanceToMarker(*marker, walk.back()) > kReach) {
      faults.push_back(name + ": objective " + std::to_string(i + 1) + " (" + marker->Path() + " at " +
                       Where(marker->transform().position()) + ") cannot be reached on foot from the spawn point");
      continue;
    }
    route += PathLength(walk);
    from = walk.back();
  }
  // Each enemy destroyed completes an objective: the player must be able to walk up to it, since
  // neither the gun nor a stomp reaches through a building.
  if (const rg::GameObject* world = data.LevelObject.Get())
    for (const CollisionController* enemy : world->GetComponentsInChildren<CollisionController>(true)) {
      const rg::Vec3 at = enemy->transform().position();
      const std::vector<rg::Vec3> walk = rg::NavMesh::CalculatePath(start.position, at);
      if (walk.empty() || glm::length(rg::Vec2(walk.back().x - at.x, walk.back().z - at.z)) > kReachEnemy)
        faults.push_back(name + ": the enemy " + enemy->gameObject().Path() + " at " + Where(at) +
                         " cannot be reached on foot from the spawn point");
    }
  if (data.isTimeBased) {
    const float allowed = static_cast<float>(data.Minutes * 60 + data.Seconds);
    const float speed = WalkingSpeed(*c, engine);
    const float needed = route / speed;
    if (allowed <= needed)
      faults.push_back(name + " allows " + Number(allowed) + " s, but the shortest walk through its objectives (" +
                       Number(route) + " m at " + Number(speed) + " m/s) takes " + Number(needed) + " s");
  }
  return faults;
}

namespace {

// Loads the scene and plays two frames; prints what the log said about it, after `faults`
// found beforehand and those `afterwards` finds in the built scene, which block play.
void CheckScene(rg::Engine& engine, const std::string& scene, const std::string& label, Tally& tally,
                std::vector<std::string> faults = {},
                const std::function<std::vector<std::string>()>& afterwards = {}) {
  rg::LogCapture capture;
  engine.scenes().LoadScene(scene);
  engine.RunFrames(2, 1.0f / 60.0f);
  if (afterwards)
    for (std::string& fault : afterwards()) faults.push_back(std::move(fault));
  // A baked mesh not used is reported once, as blocking and with its fix, not again as the
  // game's own warning.
  const rg::BakedMeshReport& baked = rg::NavMesh::Baked();
  const bool bakedFault = baked.state != rg::BakedMeshState::NotNamed && baked.state != rg::BakedMeshState::Loaded;
  for (const std::string& fault : faults) std::printf("%s: BLOCKING: %s\n", label.c_str(), fault.c_str());
  tally.blocking += static_cast<int>(faults.size());
  int problems = static_cast<int>(faults.size());
  for (const rg::LogEntry& entry : capture.entries()) {
    if (entry.level == rg::LogLevel::Info) continue;
    if (bakedFault && entry.text.find(baked.file) != std::string::npos) continue;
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
  // The list is written out by hand: a new developer is checked only once it is added here.
  for (const Developers developer :
       {Developers::Alder, Developers::Birch, Developers::Cedar, Developers::Dogwood, Developers::Elder}) {
    const std::string label = "CrossPromotion " + std::string(DeveloperName(developer));
    rg::LogCapture capture;
    // Both are static and outlive the engine below; without the reset one developer's games could
    // be counted for the next.
    Orv_CrossPromotion::Initialized = false;
    Orv_CrossPromotion::PromoGames.clear();
    {
      // The engine ends with this block, so messages from its teardown are also captured before
      // the entries are read.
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
  // Nothing reads this capture: CheckContent has already put these scenes through CheckScene, and
  // their messages should not count twice.
  rg::LogCapture quiet;
  engine.scenes().LoadScene("LevelSelection");
  engine.RunFrames(1, 1.0f / 60.0f);
  const Orv_LevelSelection* map = engine.FindObjectOfType<Orv_LevelSelection>();
  const int buttons = map ? static_cast<int>(map->levelButtons().size()) : 0;
  engine.scenes().LoadScene("PlayerSelection");
  engine.RunFrames(1, 1.0f / 60.0f);
  const Orv_PlayerSelection* screen = engine.FindObjectOfType<Orv_PlayerSelection>();
  const int roster = screen ? static_cast<int>(screen->Players.size()) : 0;
  // With 10 levels, 12 buttons block because two lead nowhere, while 8 buttons only leave two
  // levels off the map.
  if (buttons > levels) {
    std::printf("LevelSelection: BLOCKING: %d level buttons, but the gameplay scene has %d levels\n", buttons, levels);
    ++tally.blocking;
  } else if (buttons < levels) {
    std::printf("LevelSelection: gap: %d level buttons for %d levels\n", buttons, levels);
    ++tally.tolerated;
  }
  // An empty roster blocks by itself, since 0 is never greater than the number of bodies.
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
    CheckScene(engine, "GamePlay", "GamePlay level 1", tally, faultsOf(1), [&] { return LevelPlayFaults(engine, 1); });
    if (const Orv_GameController* controller = GameManager::FindController()) {
      levels = controller->PlayableLevels;
      bodies = static_cast<int>(controller->PlayerBody.size());
    } else {
      std::printf("GamePlay: BLOCKING: no object tagged GameController carries the controller\n");
      ++tally.blocking;
    }
    for (int level = 2; level <= levels; ++level) {
      GameManager::Instance().CurrentLevel = level;
      CheckScene(engine, "GamePlay", "GamePlay level " + std::to_string(level), tally, faultsOf(level),
                 [&] { return LevelPlayFaults(engine, level); });
    }
    GameManager::Instance().CurrentLevel = 1;
    CheckMenusAgainstGameplay(engine, levels, bodies, tally);
  }
  CheckPromotionLists(tally);
  std::printf("content check: %d blocking, %d tolerated\n", tally.blocking, tally.tolerated);
  return tally.blocking > 0 ? 1 : 0;
}

int BakeNavMeshes() {
  rg::Log::SetConsole(false);
  std::string error;
  const std::optional<content::LevelCatalog> catalog = content::LoadCatalog(content::DefaultCatalogPath(), error);
  if (!catalog) {
    std::fprintf(stderr, "robot-game: the levels cannot be read, so no mesh is baked: %s\n", error.c_str());
    return 1;
  }
  const int levels = static_cast<int>(catalog->levels.size());
  int failed = 0;
  {
    rg::Engine engine;
    content::RegisterScenes(engine);
    for (int level = 1; level <= levels; ++level) {
      rg::LogCapture quiet;
      GameManager::Instance().CurrentLevel = level;
      engine.scenes().LoadScene("GamePlay");
      // Made afresh from the geometry, never copied from a file baked before.
      rg::NavMesh::Settings(engine).bakedFile.clear();
      engine.RunFrames(1, 1.0f / 60.0f);
      const std::string file = rg::NavMesh::File();
      const std::string path = content::BakedNavMeshPath(level);
      if (file.empty()) {
        std::fprintf(stderr, "level %d: no navigation mesh could be made of its geometry\n", level);
        ++failed;
        continue;
      }
      const std::string folder = std::filesystem::path(path).parent_path().string();
      if (!rg::MakeDirectories(folder, &error) || !rg::WriteFileAtomic(path, file, &error)) {
        std::fprintf(stderr, "level %d: %s cannot be written: %s\n", level, path.c_str(), error.c_str());
        ++failed;
        continue;
      }
      std::printf("level %d: baked %s (%zu bytes)\n", level, path.c_str(), file.size());
    }
    GameManager::Instance().CurrentLevel = 1;
  }
  // The meshes of levels taken out of the catalogue would only mislead.
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::path(content::BakedNavMeshPath(1)).parent_path();
  for (int level = levels + 1;; ++level) {
    const std::filesystem::path extra = folder / ("level-" + std::to_string(level) + ".bin");
    if (!std::filesystem::exists(extra, ignored)) break;
    std::filesystem::remove(extra, ignored);
    std::printf("level %d: removed %s, the level is gone\n", level, extra.string().c_str());
  }
  return failed > 0 ? 1 : 0;
}

}  // namespace app
