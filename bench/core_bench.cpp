// The engine core's costs: a frame of many components, by-name messages against direct calls,
// and routines resumed every frame. Each frame benchmark also counts heap allocations once the
// scene has warmed up; the steady state should allocate nothing.
#include "platform/core/engine.h"

#include "bench/allocation_counter.h"

#include <benchmark/benchmark.h>

using namespace rg;

namespace {

// Serves as the per-frame load in the component benchmark and as the receiver in the three call
// benchmarks, so they all add to the same damage field.
class Spinner : public Component {
  RG_COMPONENT(Spinner, Component)
  float angle = 0.0f;
  int damage = 0;
  void Update() override { angle += 90.0f * Time::deltaTime(); }
  void ApplyDamage(int amount) { damage += amount; }
};
// ApplyDamage has to be listed here for BM_MessageByName, which sends that exact text.
RG_REGISTER(Spinner, RG_METHOD(ApplyDamage))

class Idle : public Component {
  RG_COMPONENT(Idle, Component)
};
RG_REGISTER(Idle)

class Pulse : public Component {
  RG_COMPONENT(Pulse, Component)
  int beats = 0;
  Routine Beat() {
    for (;;) {
      ++beats;
      co_await NextFrame();
    }
  }
  Routine Timed() {
    for (;;) {
      ++beats;
      co_await WaitForSeconds(0.0f);
    }
  }
};
RG_REGISTER(Pulse)

void ReportAllocations(benchmark::State& state, long long before) {
  // An average, so 5 allocations in 1000 iterations show as 0.005. The right side is evaluated
  // before the left, so the entry the counters map makes for this key is not counted.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}

void BM_FrameOfComponents(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  {
    Engine::BuildScope scope(engine);
    for (int i = 0; i < count; ++i) {
      GameObject* go = engine.CreateObject("Spinner");
      go->AddComponent<Spinner>();
      go->AddComponent<Idle>();  // no steps: costs nothing after the first frame
    }
  }
  // These steps run before the count is read and outside the timed loop, which keeps first-frame
  // set-up out of both figures.
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
  const long long before = bench::Allocations();
  for (auto _ : state) engine.Step(1.0f / 60.0f);
  ReportAllocations(state, before);
  // With 10000 objects an iteration adds 10000 items, so the rate is per object, not per
  // component.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameOfComponents)->Arg(10000);

void BM_MessageByName(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  GameObject* go = engine.CreateObject("Target");
  // The Idle goes in first, so the receiver is not the object's first component. The two
  // benchmarks below build the same pair, which keeps the three comparable.
  go->AddComponent<Idle>();
  auto* target = go->AddComponent<Spinner>();
  const long long before = bench::Allocations();
  for (auto _ : state) go->SendMessage("ApplyDamage", 20, SendMessageOptions::DontRequireReceiver);
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(target->damage);
}
BENCHMARK(BM_MessageByName);

void BM_DirectCall(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  GameObject* go = engine.CreateObject("Target");
  go->AddComponent<Idle>();
  Spinner* target = go->AddComponent<Spinner>();
  for (auto _ : state) {
    // Makes the compiler treat the pointer as possibly changed, and the one below makes it produce
    // the sum, so the additions cannot be folded into one.
    benchmark::DoNotOptimize(target);
    target->ApplyDamage(20);
    benchmark::DoNotOptimize(target->damage);
  }
}
BENCHMARK(BM_DirectCall);

// The fair comparison for a sender that holds no reference: find the component, then call.
void BM_GetComponentThenCall(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  GameObject* go = engine.CreateObject("Target");
  go->AddComponent<Idle>();
  go->AddComponent<Spinner>();
  for (auto _ : state) {
    // Looked up inside the loop, since the search is part of the cost being measured.
    Spinner* target = go->GetComponent<Spinner>();
    target->ApplyDamage(20);
    benchmark::DoNotOptimize(target->damage);
  }
}
BENCHMARK(BM_GetComponentThenCall);

void BM_RoutineResumedPerFrame(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  std::vector<Pulse*> pulses;
  for (int i = 0; i < count; ++i) {
    auto* pulse = engine.CreateObject("Pulse")->AddComponent<Pulse>();
    // Even indexes wait by time and odd ones by frame. With an argument of 1 only Timed runs; with
    // 1000 there are 500 of each.
    pulse->StartCoroutine(i % 2 ? pulse->Beat() : pulse->Timed());
    pulses.push_back(pulse);
  }
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
  const long long before = bench::Allocations();
  for (auto _ : state) engine.Step(1.0f / 60.0f);
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RoutineResumedPerFrame)->Arg(1)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
