// A fight that grows: N enemy robots, built by the game's own enemy content (model, clips,
// agent, gun, health bar), on ground that grows with them so that each has the same room.
// Half patrol a short route on the navigation mesh; the other half stand and fire at the player
// without pause, so that a thousand robots keep thousands of bullets in the air, each flying
// until it strikes a building, the ground or the player, or its life ends.
//
// Time per frame is measured once the fight has settled (bullets dying as fast as they are
// fired), frame by frame at 60 frames a second; the counters give the live bullets and the heap
// allocations per frame. Linear cost shows as time per frame per robot staying flat across N.
// BM_Barrage is the thousand with every robot firing at the game's rhythm; BM_Storm has every
// robot firing four shots a second without a pause to reload, for more than five thousand bullets
// in the air at once from a thousand robots.
#include "content/models/model_library.h"
#include "content/scenes/enemy_content.h"
#include "game/world/movers.h"
#include "game/world/weapons.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

#include "bench/bullet_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace rg;

namespace {

constexpr float kSpacing = 10.0f;  // between robots, so that the ground grows with N
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kSettle = 4.0;  // seconds: longer than a bullet lives

struct Fight {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  int side = 0;
};

int LiveBullets(const Engine& engine) { return static_cast<int>(engine.FindObjectsOfType<MoverBullet>().size()); }

enum class Fire { Half, All, Endless };

std::unique_ptr<Fight> MakeFight(int robots, Fire fire) {
  const bool allFire = fire != Fire::Half;
  auto fight = std::make_unique<Fight>();
  Engine& engine = *fight->engine;
  fight->side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(robots))));
  const float extent = static_cast<float>(fight->side) * kSpacing;
  Engine::BuildScope scope(engine);

  GameObject* world = engine.CreateObject("Level");
  GameObject* ground = engine.CreateObject("Ground", &world->transform());
  ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
  ground->AddComponent<BoxCollider>()->SetSize({extent + 40.0f, 1.0f, extent + 40.0f});
  // A building in every other cell between the robots: what bullets strike and paths go round.
  for (int z = 0; z < fight->side; z += 2)
    for (int x = 0; x < fight->side; x += 2) {
      GameObject* building = engine.CreateObject("Building", &world->transform());
      const Vec3 at((static_cast<float>(x) + 0.5f) * kSpacing - extent * 0.5f, 3.0f,
                    (static_cast<float>(z) + 0.5f) * kSpacing - extent * 0.5f);
      building->transform().SetPosition(at);
      building->AddComponent<BoxCollider>()->SetSize({3.0f, 6.0f, 3.0f});
    }

  GameObject* player = engine.CreateObject("Player");
  player->SetTag("Player");
  player->transform().SetPosition({0.0f, 0.0f, 0.0f});
  player->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* body = player->AddComponent<CapsuleCollider>();
  body->SetCenter({0.0f, 1.0f, 0.0f});
  GameObject* view = engine.CreateObject("Main Camera");
  view->SetTag("MainCamera");
  view->AddComponent<Camera>();
  view->transform().SetPosition({0.0f, 30.0f, -extent * 0.5f});
  view->transform().LookAt(Vec3(0.0f));

  const content::EnemyKit kit = content::MakeEnemyKit(engine);
  std::vector<content::EnemyDesign> designs;
  for (int i = 0; i < robots; ++i) {
    const int x = i % fight->side, z = i / fight->side;
    const Vec3 at(static_cast<float>(x) * kSpacing - extent * 0.5f, 0.0f, static_cast<float>(z) * kSpacing - extent * 0.5f);
    content::EnemyDesign design;
    design.kind = content::EnemyDesign::Kind::Robot;
    design.spawn.position = at;
    design.route = {at + Vec3(0.0f, 0.0f, 4.0f), at + Vec3(4.0f, 0.0f, 4.0f), at};
    design.attackRange = i % 2 && !allFire ? 0.0f : 1.0e5f;  // odd ones only patrol
    designs.push_back(design);
  }
  content::BuildEnemies(engine, world->transform(), designs, kit);
  // Guns that never stop to reload: a burst of five, then two seconds of quiet, is the game's
  // rhythm; four shots a second without the pauses keep five thousand bullets from a thousand robots flying.
  if (fire == Fire::Endless)
    for (WeaponLauncher* launcher : engine.FindObjectsOfType<WeaponLauncher>()) {
      launcher->InfinityAmmo = true;
      launcher->FireRate = 0.25f;
    }
  return fight;
}

void Play(benchmark::State& state, Fire fire) {
  Log::SetConsole(false);
  const int robots = static_cast<int>(state.range(0));
  std::unique_ptr<Fight> fight = MakeFight(robots, fire);
  Engine& engine = *fight->engine;
  engine.RunSeconds(kSettle, kFrame);
  long long allocations = 0, bulletAllocations = 0, bullets = 0, frames = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations(), bulletBefore = bench::BulletAllocations();
    engine.Step(kFrame);
    allocations += bench::Allocations() - before;
    bulletAllocations += bench::BulletAllocations() - bulletBefore;
    ++frames;
    if (frames % 30 == 0) {
      state.PauseTiming();
      bullets += LiveBullets(engine);
      state.ResumeTiming();
    }
  }
  state.counters["robots"] = robots;
  state.counters["live bullets"] = frames >= 30 ? static_cast<double>(bullets) / static_cast<double>(frames / 30) : LiveBullets(engine);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["of them Bullet's"] = static_cast<double>(bulletAllocations) / static_cast<double>(frames);
  state.counters["us/robot"] = benchmark::Counter(robots, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_Fight(benchmark::State& state) { Play(state, Fire::Half); }
// Every robot firing: the most bullets in the air this fight gives.
void BM_Barrage(benchmark::State& state) { Play(state, Fire::All); }
// Every robot firing without a pause to reload: thousands of bullets more than the game's rhythm.
void BM_Storm(benchmark::State& state) { Play(state, Fire::Endless); }
BENCHMARK(BM_Fight)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Barrage)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Storm)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
