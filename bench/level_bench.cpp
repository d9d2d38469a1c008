// The twenty levels as a player meets them, headless: the gameplay scene loaded at each level,
// its briefing skipped, then the robot walking ahead with its gun firing while the level's
// enemies patrol and shoot.
//
//   BM_LevelStart/N      the scene's load and its first frame at level N, as a level starts
//                        the first time: its navigation mesh loaded from the one baked into the
//                        content; "peak MB" is the process's peak resident memory during the
//                        start, "start MB" how much of it the start added.
//   BM_LevelStartMade/N  the same when the baked mesh no longer fits the level (its content
//                        changed without baking again): the mesh made from the level's geometry.
//   BM_LevelStartKept/N  the starts after that one: the mesh made then, loaded from the data
//                        folder's cache.
//   BM_LevelFrame/N      thirty seconds of walking ahead and firing, after five seconds of play:
//                        CPU and heap allocations a frame while the level is being played.
//   BM_LevelPilot/N      level N played to its outcome by the autoplay pilot through the
//                        player's controls: the game's frames (the pilot's own thinking, a
//                        player's part, is left out) from five seconds into the fight until five
//                        seconds before the outcome shows, so that neither the start nor the end
//                        (the save written, the result panel built) is counted as a steady frame.
#include "app/pilot.h"
#include "app/player_input.h"
#include "content/scenes/scenes.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/persistence/save_data.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/nav/navigation.h"
#include "platform/ui/selectable.h"

#include "bench/bullet_allocation_counter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace rg;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A data folder of the benchmark's own, so that no player's save or cache is touched; it goes,
// kept meshes and all, when the run ends.
struct ScratchFolder {
  std::string path;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& DataFolder() {
  static const ScratchFolder folder = [] {
    std::string pattern = "/tmp/rg-level-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    DataDir::SetPath(pattern);
    DataDir::Ensure();
    return ScratchFolder{pattern};
  }();
  return folder.path;
}

// The kernel's figures of this process's resident memory, in MB: "VmHWM:" its peak, "VmRSS:"
// its present use.
double StatusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const size_t length = std::strlen(field);
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + length, nullptr) / 1024.0;
  return 0.0;
}
// The heap's free pages go back to the kernel first, so that the peak of one start is not the
// high-water mark of the starts before it; then the peak is reset to the present use.
double ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusMegabytes("VmRSS:");
}

enum class Mesh { Baked, Made, Kept };

std::unique_ptr<Engine> StartLevel(int level, Mesh mesh) {
  auto engine = std::make_unique<Engine>(EngineOptions{.headless = true, .seed = 1});
  content::RegisterScenes(*engine);
  NavMesh::Settings(*engine).cacheFolder = mesh == Mesh::Kept ? JoinPath(DataFolder(), "navmesh") : "";
  GameManager::Instance().CurrentLevel = level;
  engine->scenes().LoadScene("GamePlay");
  // As if the baked file were of other geometry, without the cost of reading it.
  if (mesh != Mesh::Baked) NavMesh::Settings(*engine).bakedFile.clear();
  engine->Step(kFrame);
  return engine;
}

void Start(benchmark::State& state, Mesh mesh) {
  Log::SetConsole(false);
  const int level = static_cast<int>(state.range(0));
  DataFolder();
  if (mesh == Mesh::Kept) StartLevel(level, Mesh::Kept);  // the first start makes the mesh and keeps it
  double peak = 0.0, growth = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = ResetPeak();
    state.ResumeTiming();
    std::unique_ptr<Engine> engine = StartLevel(level, mesh);
    state.PauseTiming();
    peak = std::max(peak, StatusMegabytes("VmHWM:"));
    growth = std::max(growth, StatusMegabytes("VmHWM:") - before);
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["peak MB"] = peak;
  state.counters["start MB"] = growth;  // the peak above what the process held before the start
}

void BM_LevelStart(benchmark::State& state) { Start(state, Mesh::Baked); }
void BM_LevelStartMade(benchmark::State& state) { Start(state, Mesh::Made); }
void BM_LevelStartKept(benchmark::State& state) { Start(state, Mesh::Kept); }
BENCHMARK(BM_LevelStart)->DenseRange(1, 20)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LevelStartMade)->DenseRange(1, 20)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LevelStartKept)->DenseRange(1, 20)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LevelFrame(benchmark::State& state) {
  Log::SetConsole(false);
  const int level = static_cast<int>(state.range(0));
  DataFolder();
  std::unique_ptr<Engine> engine = StartLevel(level, Mesh::Baked);
  engine->RunSeconds(4.1, kFrame);  // until the briefing may be skipped
  if (GameObject* skip = engine->FindByPath("/Canvas/StartingPanel/SkipBtn"))
    if (auto* button = skip->GetComponent<Button>()) button->onClick.Invoke();
  VirtualInput::SetAxis("Vertical", 1.0f);
  VirtualInput::PressButton("FireBullets");
  engine->RunSeconds(5.0, kFrame);
  // A robot walking into the enemies may lose the level before the walk is over: the frame that
  // decides it and those after it (the save written, the result panel shown over a level at
  // rest) are no frames of play, and are left out.
  const Orv_GameController* controller = engine->FindObjectOfType<Orv_GameController>();
  long long allocations = 0, played = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    const auto start = std::chrono::steady_clock::now();
    engine->Step(kFrame);
    const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (controller && controller->OutcomeDecided()) continue;
    allocations += bench::Allocations() - before;
    seconds += frame;
    ++played;
  }
  VirtualInput::ReleaseButton("FireBullets");
  VirtualInput::SetAxis("Vertical", 0.0f);
  const double count = static_cast<double>(std::max(1LL, played));
  state.counters["frames in play"] = static_cast<double>(played);
  state.counters["us a frame in play"] = seconds / count * 1e6;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / count;
}
// Thirty seconds of walking: most levels are still being played when it ends.
BENCHMARK(BM_LevelFrame)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond)->Iterations(1800);

void BM_LevelPilot(benchmark::State& state) {
  Log::SetConsole(false);
  const int level = static_cast<int>(state.range(0));
  DataFolder();
  constexpr int kEdge = 300;               // frames left out at each end: five seconds
  constexpr size_t kLongest = 60 * 900;    // a level without a countdown is bounded as the runner bounds it
  struct Frame {
    double seconds;
    long long allocations, bullet;
  };
  std::vector<Frame> frames;
  frames.reserve(kLongest);
  double steadySeconds = 0.0, slowest = 0.0;
  long long steadyAllocations = 0, steadyBullet = 0, steadyFrames = 0, allocatingFrames = 0;
  bool won = false;
  for (auto _ : state) {
    // Each run from a fresh game: no progress, coins or settings of an earlier one.
    GameManager& game = GameManager::Instance();
    game.Restart();
    game.CurrentLevel = level;
    game.CurrentPlayer = 1;
    SaveData::Instance.reset();
    Settings::Reload();
    Engine engine(EngineOptions{.headless = true, .seed = 1});
    content::RegisterScenes(engine);
    engine.scenes().LoadScene("GamePlay");
    app::Pilot pilot(engine, 1);
    frames.clear();
    std::string error;
    while (!pilot.Finished() && frames.size() < kLongest) {
      for (const std::string& line : pilot.Decide())
        if (app::GiveInput(engine, line, error) != app::Input::Given) pilot.Refused(line, error);
      const long long before = bench::Allocations(), bulletBefore = bench::BulletAllocations();
      const auto start = std::chrono::steady_clock::now();
      engine.Step(kFrame);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      frames.push_back({seconds, bench::Allocations() - before, bench::BulletAllocations() - bulletBefore});
    }
    won = pilot.tally().won;
    const double run = std::max(0.0, pilot.tally().playSeconds);
    // The fight starts when the briefing closes: the frames before it are the briefing's.
    const size_t fight = frames.size() - std::min(frames.size(), static_cast<size_t>(run * 60.0));
    for (size_t i = fight + kEdge; i + kEdge < frames.size(); ++i) {
      steadySeconds += frames[i].seconds;
      steadyAllocations += frames[i].allocations;
      steadyBullet += frames[i].bullet;
      allocatingFrames += frames[i].allocations > 0;
      slowest = std::max(slowest, frames[i].seconds);
      ++steadyFrames;
    }
    state.SetIterationTime(steadyFrames ? steadySeconds / static_cast<double>(steadyFrames) : 0.0);
  }
  const double count = static_cast<double>(std::max(1LL, steadyFrames));
  state.counters["won"] = won;
  state.counters["steady frames"] = static_cast<double>(steadyFrames) / static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(steadyAllocations) / count;
  state.counters["of them Bullet's"] = static_cast<double>(steadyBullet) / count;
  state.counters["frames allocating"] = static_cast<double>(allocatingFrames) / count;
  state.counters["slowest us"] = slowest * 1e6;
}
BENCHMARK(BM_LevelPilot)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
