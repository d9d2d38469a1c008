// The physics layer against raw Bullet in the same run: ray casts per second in a scene of 1000
// boxes, long aim rays across it, the game's own pattern of moving a kinematic body and then
// casting a short ray down under it (10 to 1000 bodies), and the steps of 1000 bodies dropping
// into a pile. Each "Layer" benchmark has a "Raw"
// twin that does the same work straight on a Bullet world set up alike: the same bodies entered
// in the same order, the same broadphase settings, the trees in the same state, the same query.
// The ratio of the two is what the layer costs. The layer's runs also count its heap allocations (Bullet's own pools
// allocate through malloc and are not counted).
#include "platform/physics/physics.h"

#include "bench/bullet_allocation_counter.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace rg;

namespace {

constexpr int kBodies = 1000;
constexpr int kRays = 4096;
constexpr int kPileSteps = 150;  // three seconds: the fall, the landing and the settling
constexpr float kStep = 0.02f;
// The queries run in a world that has been stepped for two seconds, as a level's have: by then
// Bullet's broadphase has moved the bodies that stay put into its tree of fixed bodies and gone
// once through balancing that tree. Right after building, both trees would still be in the shape
// the order of insertions left, which is not what the game queries and differs between the
// worlds for no reason of the layer's.
constexpr int kSettleSteps = 100;

// A small fixed generator, so that both twins see the same scene.
struct Lcg {
  uint32_t state = 12345u;
  float Next01() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }
};

struct Box {
  Vec3 position;
  Vec3 size;
};
struct Ray {
  Vec3 origin;
  Vec3 direction;
};

std::vector<Box> ScatteredBoxes() {
  Lcg rng;
  std::vector<Box> boxes;
  for (int i = 0; i < kBodies; ++i) {
    const Vec3 size(rng.Range(0.5f, 2.0f), rng.Range(0.5f, 3.0f), rng.Range(0.5f, 2.0f));
    boxes.push_back({{rng.Range(-50.0f, 50.0f), size.y * 0.5f, rng.Range(-50.0f, 50.0f)}, size});
  }
  return boxes;
}

std::vector<Ray> Rays() {
  Lcg rng;
  rng.state = 777u;
  std::vector<Ray> rays;
  for (int i = 0; i < kRays; ++i) {
    const Vec3 origin(rng.Range(-50.0f, 50.0f), rng.Range(0.5f, 6.0f), rng.Range(-50.0f, 50.0f));
    // Half look around at head height, half look down at the ground.
    const Vec3 direction = i % 2 ? Vec3(rng.Range(-1.0f, 1.0f), rng.Range(-0.2f, 0.1f), rng.Range(-1.0f, 1.0f))
                                 : Vec3(rng.Range(-0.3f, 0.3f), -1.0f, rng.Range(-0.3f, 0.3f));
    rays.push_back({origin, glm::normalize(direction)});
  }
  return rays;
}

// Bullet rounds box edges by a margin inside the box; the layer uses a thinner one for thin boxes.
std::unique_ptr<btBoxShape> RawBox(const Vec3& size) {
  const btVector3 half(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
  auto shape = std::make_unique<btBoxShape>(half);
  shape->setMargin(std::min(0.04f, std::min({half.x(), half.y(), half.z()}) * 0.5f));
  return shape;
}

struct RawWorld {
  RawWorld() {
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // As the layer does: bounds are updated for moving bodies only. With Bullet's default every
    // static body's bounds are set again each step, which also keeps it out of the broadphase's
    // tree of fixed bodies for good.
    world.setForceUpdateAllAabbs(false);
    // As the layer does: new pairs are looked for once a step, among all the bodies moved.
    broadphase.m_deferedcollide = true;
  }
  ~RawWorld() {
    for (auto& body : bodies) world.removeRigidBody(body.get());
  }
  btRigidBody& Add(const Vec3& position, const Vec3& size, float mass) {
    shapes.push_back(RawBox(size));
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shapes.back()->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
    info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    return Enter(*bodies.back());
  }
  // Bullet adds a body to the broadphase with its bare bounds and widens them by the contact
  // margin only at the body's first update, which a static body never gets in a world that
  // updates moving bodies only. The layer updates each body's bounds as it enters it; so does this.
  btRigidBody& Enter(btRigidBody& body) {
    world.addRigidBody(&body);
    world.updateSingleAabb(&body);
    return body;
  }
  void Settle() {
    for (int i = 0; i < kSettleSteps; ++i) world.stepSimulation(kStep, 0, kStep);
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

GameObject* LayerBox(Engine& engine, const Vec3& position, const Vec3& size) {
  GameObject* object = engine.CreateObject("Box");
  object->transform().SetPosition(position);
  object->AddComponent<BoxCollider>()->SetSize(size);
  return object;
}

void Settle(Engine& engine) {
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  for (int i = 0; i < kSettleSteps; ++i) world.FixedStep(kStep);
}

// The ray casts' ground and scattered boxes, in our layer and in a raw Bullet world alike. The
// layer enters colliders without a rigid body in the order they were made.
void ScatterBoxes(Engine& engine) {
  {
    Engine::BuildScope scope(engine);
    LayerBox(engine, {0.0f, -0.5f, 0.0f}, {120.0f, 1.0f, 120.0f});
    for (const Box& box : ScatteredBoxes()) LayerBox(engine, box.position, box.size);
  }
  Settle(engine);
}

void ScatterBoxes(RawWorld& raw) {
  raw.Add({0.0f, -0.5f, 0.0f}, {120.0f, 1.0f, 120.0f}, 0.0f);
  for (const Box& box : ScatteredBoxes()) raw.Add(box.position, box.size, 0.0f);
  raw.Settle();
}

// ---------------------------------------------------------------- ray casts

void BM_Raycast_Layer(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  ScatterBoxes(engine);
  const std::vector<Ray> rays = Rays();
  Physics::SyncTransforms();
  size_t i = 0, hits = 0;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    const Ray& ray = rays[i++ % rays.size()];
    RaycastHit hit;
    hits += Physics::Raycast(ray.origin, ray.direction, hit, 30.0f) ? 1 : 0;
    benchmark::DoNotOptimize(hit.point);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["allocs/ray"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast_Layer);

void BM_Raycast_Raw(benchmark::State& state) {
  RawWorld raw;
  ScatterBoxes(raw);
  const std::vector<Ray> rays = Rays();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& ray = rays[i++ % rays.size()];
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const Vec3 end = ray.origin + ray.direction * 30.0f;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    raw.world.rayTest(from, to, callback);
    hits += callback.hasHit() ? 1 : 0;
    benchmark::DoNotOptimize(callback.m_hitPointWorld);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast_Raw);

// ---------------------------------------------------------------- the game's own pattern

// What every walking enemy does each frame: its agent moves its kinematic body a step, then a
// short ray down finds the ground under its feet. N bodies in a grid on the ground, moved and
// probed in turn, so that each query follows one move.
constexpr float kWalkerSpacing = 4.0f;

Vec3 WalkerSpot(int i, int count, float phase) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  return {static_cast<float>(i % side) * kWalkerSpacing + std::sin(phase) * 0.5f, 0.0f,
          static_cast<float>(i / side) * kWalkerSpacing};
}

void BM_MoveThenRay_Layer(benchmark::State& state) {
  Log::SetConsole(false);
  const int count = static_cast<int>(state.range(0));
  Engine engine;
  std::vector<Transform*> walkers;
  {
    Engine::BuildScope scope(engine);
    LayerBox(engine, {0.0f, -0.5f, 0.0f}, {400.0f, 1.0f, 400.0f});
    for (int i = 0; i < count; ++i) {
      GameObject* walker = engine.CreateObject("Walker");
      walker->transform().SetPosition(WalkerSpot(i, count, 0.0f));
      walker->AddComponent<Rigidbody>()->SetIsKinematic(true);
      auto* capsule = walker->AddComponent<CapsuleCollider>();
      capsule->SetCenter({0.0f, 1.0f, 0.0f});
      walkers.push_back(&walker->transform());
    }
  }
  Settle(engine);
  Physics::SyncTransforms();
  size_t i = 0, hits = 0;
  float phase = 0.0f;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    const int index = static_cast<int>(i++ % walkers.size());
    if (index == 0) phase += 0.1f;
    const Vec3 at = WalkerSpot(index, count, phase);
    walkers[static_cast<size_t>(index)]->SetPosition(at);
    RaycastHit hit;
    // From the knees, past the feet: the body's own capsule is struck first, as in the game.
    hits += Physics::Raycast(at + Vec3(0.0f, 0.5f, 0.0f), Vectors::down, hit, 1.0f) ? 1 : 0;
    benchmark::DoNotOptimize(hit.point);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["allocs/query"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveThenRay_Layer)->Arg(10)->Arg(100)->Arg(1000);

void BM_MoveThenRay_Raw(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // The layer's capsule, its centre a metre up the walker: the layer places a body of one
  // collider at that collider's centre, with the capsule as its shape, and so does this. The
  // layer enters rigid bodies before colliders without one: the walkers, then the ground.
  constexpr float kLift = 1.0f;
  btCapsuleShape capsule(0.5f, 1.0f);  // outlives the world that holds it
  RawWorld raw;
  std::vector<btRigidBody*> walkers;
  for (int i = 0; i < count; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &capsule);
    const Vec3 at = WalkerSpot(i, count, 0.0f);
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y + kLift, at.z));
    raw.bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody& body = *raw.bodies.back();
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setActivationState(DISABLE_DEACTIVATION);
    walkers.push_back(&raw.Enter(body));
  }
  raw.Add({0.0f, -0.5f, 0.0f}, {400.0f, 1.0f, 400.0f}, 0.0f);
  raw.Settle();
  size_t i = 0, hits = 0;
  float phase = 0.0f;
  for (auto _ : state) {
    const int index = static_cast<int>(i++ % walkers.size());
    if (index == 0) phase += 0.1f;
    const Vec3 at = WalkerSpot(index, count, phase);
    btRigidBody& body = *walkers[static_cast<size_t>(index)];
    const btTransform pose(btQuaternion::getIdentity(), btVector3(at.x, at.y + kLift, at.z));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    raw.world.updateSingleAabb(&body);
    const btVector3 from(at.x, at.y + 0.5f, at.z), to(at.x, at.y - 0.5f, at.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    raw.world.rayTest(from, to, callback);
    hits += callback.hasHit() ? 1 : 0;
    benchmark::DoNotOptimize(callback.m_hitPointWorld);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveThenRay_Raw)->Arg(10)->Arg(100)->Arg(1000);

// A gun's aim: a long ray across the scattered boxes, nothing moved between rays.
void BM_AimRay_Layer(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  ScatterBoxes(engine);
  const std::vector<Ray> rays = Rays();
  Physics::SyncTransforms();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& ray = rays[i++ % rays.size()];
    const Vec3 flat = glm::normalize(Vec3(ray.direction.x, 0.02f, ray.direction.z));
    RaycastHit hit;
    hits += Physics::Raycast(ray.origin, flat, hit, 200.0f) ? 1 : 0;
    benchmark::DoNotOptimize(hit.point);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AimRay_Layer);

void BM_AimRay_Raw(benchmark::State& state) {
  RawWorld raw;
  ScatterBoxes(raw);
  const std::vector<Ray> rays = Rays();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& ray = rays[i++ % rays.size()];
    const Vec3 flat = glm::normalize(Vec3(ray.direction.x, 0.02f, ray.direction.z));
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const Vec3 end = ray.origin + flat * 200.0f;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    raw.world.rayTest(from, to, callback);
    hits += callback.hasHit() ? 1 : 0;
    benchmark::DoNotOptimize(callback.m_hitPointWorld);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AimRay_Raw);

// ---------------------------------------------------------------- a pile of 1000 bodies

// A 10 x 10 x 10 lattice of unit boxes above the ground, a little apart and a little offset per
// layer so that the pile topples instead of stacking.
std::vector<Vec3> Lattice() {
  std::vector<Vec3> points;
  for (int y = 0; y < 10; ++y)
    for (int z = 0; z < 10; ++z)
      for (int x = 0; x < 10; ++x)
        points.emplace_back(static_cast<float>(x) * 1.2f + static_cast<float>(y % 2) * 0.3f, 2.0f + static_cast<float>(y) * 1.2f,
                            static_cast<float>(z) * 1.2f);
  return points;
}

void BM_Pile1000_Layer(benchmark::State& state) {
  Log::SetConsole(false);
  const std::vector<Vec3> lattice = Lattice();
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    std::vector<Transform*> placed;
    {
      Engine::BuildScope scope(*engine);
      LayerBox(*engine, {0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f});
      for (const Vec3& p : lattice) {
        GameObject* box = LayerBox(*engine, p, Vec3(1.0f));
        box->AddComponent<Rigidbody>();
        placed.push_back(&box->transform());
      }
    }
    PhysicsWorld& world = engine->System<PhysicsWorld>();
    world.SyncTransforms();
    const long long before = bench::Allocations();
    state.ResumeTiming();
    for (int i = 0; i < kPileSteps; ++i) {
      world.FixedStep(kStep);
      // What a game reads back each step: where the bodies are.
      benchmark::DoNotOptimize(placed[static_cast<size_t>(i) % placed.size()]->position());
    }
    state.PauseTiming();
    allocations += bench::Allocations() - before;
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations() * kPileSteps);
  state.SetItemsProcessed(state.iterations() * kPileSteps);
}
BENCHMARK(BM_Pile1000_Layer)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_Pile1000_Raw(benchmark::State& state) {
  const std::vector<Vec3> lattice = Lattice();
  // The layer's default angular drag of 0.05, as Bullet damping for a 0.02 s step.
  const float angularDamping = 1.0f - std::pow(1.0f + kStep * 0.05f, -1.0f / kStep);
  for (auto _ : state) {
    state.PauseTiming();
    auto raw = std::make_unique<RawWorld>();
    // The layer's order: rigid bodies first, then the ground, a collider without one.
    std::vector<btRigidBody*> bodies;
    for (const Vec3& p : lattice) {
      btRigidBody& body = raw->Add(p, Vec3(1.0f), 1.0f);
      body.setDamping(0.0f, angularDamping);
      bodies.push_back(&body);
    }
    raw->Add({0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f}, 0.0f);
    std::vector<btTransform> placements(bodies.size());
    state.ResumeTiming();
    for (int i = 0; i < kPileSteps; ++i) {
      raw->world.stepSimulation(kStep, 0, kStep);
      // The same hand-back the layer does: every moving body's placement.
      for (size_t b = 0; b < bodies.size(); ++b)
        if (bodies[b]->isActive()) placements[b] = bodies[b]->getWorldTransform();
      benchmark::DoNotOptimize(placements[static_cast<size_t>(i) % placements.size()]);
    }
    state.PauseTiming();
    raw.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPileSteps);
}
BENCHMARK(BM_Pile1000_Raw)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
