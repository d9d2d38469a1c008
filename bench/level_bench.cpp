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
//   BM_LevelFrame/N      one frame of play (CPU per frame; frames per second is its inverse)
//                        and its heap allocations, after five seconds of play.
#include "content/scenes/scenes.h"
#include "game/gameplay/game_manager.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/nav/navigation.h"
#include "platform/ui/selectable.h"

#include "bench/allocation_counter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    engine->Step(kFrame);
    allocations += bench::Allocations() - before;
  }
  VirtualInput::ReleaseButton("FireBullets");
  VirtualInput::SetAxis("Vertical", 0.0f);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelFrame)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
