// Particle systems at the scale of a big fight: 50 systems with 10 000 live particles between
// them, simulated as a headless frame does, and (with a display) drawn in the window as well.
// The frame benchmarks count heap allocations once warm; the steady state allocates nothing.
#include "app/window/window.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"

#include "bench/allocation_counter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace rg;

namespace {

constexpr int kSystems = 50;
constexpr int kParticlesEach = 200;  // 10 000 in all
constexpr float kFrame = 1.0f / 60.0f;

// Systems that hold their count: each emits as many a second as die, over a one-second life,
// and starts full.
void BuildFight(Engine& engine) {
  Engine::BuildScope scope(engine);
  GameObject* view = engine.CreateObject("Main Camera");
  view->SetTag("MainCamera");
  view->AddComponent<Camera>();
  view->transform().SetPosition({0.0f, 8.0f, -30.0f});
  view->transform().SetRotation(Euler(12.0f, 0.0f, 0.0f));
  for (int i = 0; i < kSystems; ++i) {
    GameObject* object = engine.CreateObject("Effect" + std::to_string(i));
    object->transform().SetPosition({static_cast<float>(i % 10) * 4.0f - 18.0f, 0.0f, static_cast<float>(i / 10) * 4.0f});
    object->transform().SetRotation(Euler(-90.0f, 0.0f, 0.0f));
    auto* system = object->AddComponent<ParticleSystem>();
    system->maxParticles = kParticlesEach;
    system->rateOverTime = static_cast<float>(kParticlesEach);
    system->startLifetime = {1.0f, 1.0f};
    system->startSpeed = {1.0f, 4.0f};
    system->coneAngle = 40.0f;
    system->gravityModifier = 0.3f;
    system->endSize = 2.0f;
    system->blend = i % 2 ? ParticleBlend::Alpha : ParticleBlend::Additive;
    system->lengthScale = i % 5 == 0 ? 0.03f : 0.0f;
  }
}

int LiveParticles(const Engine& engine) {
  int live = 0;
  for (const ParticleSystem* system : engine.FindObjectsOfType<ParticleSystem>()) live += system->particleCount();
  return live;
}

void BM_SimulateParticles(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  BuildFight(engine);
  for (ParticleSystem* system : engine.FindObjectsOfType<ParticleSystem>()) system->Emit(kParticlesEach);
  engine.RunFrames(120, kFrame);  // warm
  const long long before = bench::Allocations();
  for (auto _ : state) engine.Step(kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
  state.counters["particles"] = LiveParticles(engine);
}
BENCHMARK(BM_SimulateParticles)->Unit(benchmark::kMicrosecond);

// Needs a display (Xvfb will do); skipped without one.
void BM_SimulateAndDrawParticles(benchmark::State& state) {
  Log::SetConsole(false);
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display to draw in");
    return;
  }
  std::string error;
  std::unique_ptr<app::Window> window = app::Window::Open(1280, 720, error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  Engine engine({.headless = false});
  BuildFight(engine);
  for (ParticleSystem* system : engine.FindObjectsOfType<ParticleSystem>()) system->Emit(kParticlesEach);
  for (int i = 0; i < 30; ++i) {
    engine.Step(kFrame);
    window->Present(engine, kFrame);
  }
  for (auto _ : state) {
    engine.Step(kFrame);
    window->Present(engine, kFrame);
  }
  state.counters["particles"] = LiveParticles(engine);
}
BENCHMARK(BM_SimulateAndDrawParticles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
