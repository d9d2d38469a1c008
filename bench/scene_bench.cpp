// The window's scene at the scale of a big fight: 1 to 1000 enemy robots of eleven shapes each
// (bevelled boxes, capsules, cylinders, a sphere, in four colours) standing in rows on the
// ground, all in view, drawn in the game's window with the sun's shadows. Shapes are drawn
// instanced by mesh, so the draw calls a frame stay the same from one robot to a thousand; what
// grows is the work per shape (culling, sorting, the upload) and the pixels to fill.
//
// Needs a display (Xvfb will do); skipped without one. Counters: draw calls and shapes drawn a
// frame.
#include "app/window/window.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace rg;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpacing = 3.0f;

void Part(Engine& engine, GameObject& robot, Shape shape, const Vec3& at, const Vec3& size, const Vec4& colour) {
  GameObject* part = engine.CreateObject("Part", &robot.transform());
  part->transform().SetLocalPosition(at);
  auto* look = part->AddComponent<ShapeRenderer>();
  look->shape = shape;
  look->size = size;
  look->color = colour;
}

void BuildArmy(Engine& engine, int robots) {
  Engine::BuildScope scope(engine);
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(robots))));
  const float depth = static_cast<float>(columns) * kSpacing;
  GameObject* view = engine.CreateObject("Main Camera");
  view->SetTag("MainCamera");
  auto* camera = view->AddComponent<Camera>();
  camera->farClipPlane = 2000.0f;
  // Far enough back and high enough that every row is in view.
  view->transform().SetPosition({0.0f, depth * 0.6f + 4.0f, -depth * 0.4f - 8.0f});
  view->transform().SetRotation(Euler(40.0f, 0.0f, 0.0f));
  GameObject* ground = engine.CreateObject("Ground");
  auto* soil = ground->AddComponent<ShapeRenderer>();
  soil->size = {depth + 20.0f, 1.0f, depth + 20.0f};
  soil->center = {0.0f, -0.5f, depth * 0.5f};
  soil->color = {0.45f, 0.55f, 0.4f, 1.0f};
  soil->surface = Surface::Tiles;
  soil->castShadows = false;
  const Vec4 armour[4] = {{0.8f, 0.2f, 0.15f, 1.0f}, {0.3f, 0.35f, 0.4f, 1.0f}, {0.85f, 0.6f, 0.1f, 1.0f},
                          {0.2f, 0.25f, 0.6f, 1.0f}};
  const Vec4 dark{0.12f, 0.12f, 0.14f, 1.0f};
  for (int i = 0; i < robots; ++i) {
    GameObject* robot = engine.CreateObject("Enemy" + std::to_string(i));
    robot->transform().SetPosition({(static_cast<float>(i % columns) - static_cast<float>(columns - 1) * 0.5f) * kSpacing,
                                    0.0f, static_cast<float>(i / columns) * kSpacing});
    robot->transform().SetRotation(Euler(0.0f, static_cast<float>(i * 37 % 360), 0.0f));
    const Vec4& colour = armour[i % 4];
    Part(engine, *robot, Shape::BevelBox, {0.0f, 1.5f, 0.0f}, {1.0f, 0.9f, 0.6f}, colour);
    Part(engine, *robot, Shape::Sphere, {0.0f, 2.2f, 0.0f}, {0.45f, 0.45f, 0.45f}, colour);
    Part(engine, *robot, Shape::BevelBox, {0.0f, 0.95f, 0.0f}, {0.8f, 0.3f, 0.5f}, dark);
    for (const float side : {-1.0f, 1.0f}) {
      Part(engine, *robot, Shape::Capsule, {side * 0.25f, 0.5f, 0.0f}, {0.25f, 0.9f, 0.25f}, dark);
      Part(engine, *robot, Shape::BevelBox, {side * 0.25f, 0.1f, 0.1f}, {0.3f, 0.2f, 0.45f}, colour);
      Part(engine, *robot, Shape::Capsule, {side * 0.65f, 1.45f, 0.0f}, {0.22f, 0.8f, 0.22f}, dark);
    }
    Part(engine, *robot, Shape::Cylinder, {0.65f, 1.3f, 0.5f}, {0.12f, 0.5f, 0.12f}, dark);
    Part(engine, *robot, Shape::BevelBox, {0.0f, 1.6f, -0.4f}, {0.6f, 0.5f, 0.2f}, dark);
  }
}

void BM_DrawArmy(benchmark::State& state) {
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
  BuildArmy(engine, static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) {
    engine.Step(kFrame);
    window->Present(engine, kFrame);
  }
  for (auto _ : state) {
    engine.Step(kFrame);
    window->Present(engine, kFrame);
  }
  const app::Window::FrameCost cost = window->LastFrameCost();
  state.counters["draw calls"] = cost.drawCalls;
  state.counters["shapes"] = cost.shapesDrawn;
}
BENCHMARK(BM_DrawArmy)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
