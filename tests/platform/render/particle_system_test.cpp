// Particle systems, simulated as a headless run does: emission, lifetimes, motion, seeds.
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/render/particle_system.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;

namespace {

// Each test gets a fresh world that steps 0.02 s a frame, so frame counts turn into seconds:
// Frames(50) is one second. Systems made through System() start silent, with no rate and no play
// on waking, so a test counts just the particles it asks for.
class ParticleTest : public ::testing::Test {
 protected:
  ParticleSystem* System(const char* name) {
    // As a scene builder does: the settings are in place before it wakes.
    Engine::BuildScope scope(world.engine());
    GameObject* object = world.engine().CreateObject(name);
    auto* system = object->AddComponent<ParticleSystem>();
    system->playOnAwake = false;
    system->rateOverTime = 0.0f;
    return system;
  }
  testing_support::TestWorld world{0.02f};
};

TEST_F(ParticleTest, BurstsAndRateEmitWhilePlayingAndParticlesDieOutAfterStop) {
  ParticleSystem* flash = System("Flash");
  flash->looping = false;
  flash->duration = 0.5f;
  flash->rateOverTime = 0.0f;
  // A burst is a time and a count. With lifetimes fixed at 0.3 s, the 30 from time 0 die at 0.3 s
  // and the 10 from 0.15 s at 0.45 s, which gives 40 alive at 0.2 s, 10 at 0.4 s and none at 0.6
  // s, when the 0.5 s cycle is over too.
  flash->bursts = {{0.0f, 30}, {0.15f, 10}};
  flash->startLifetime = {0.3f, 0.3f};
  EXPECT_EQ(flash->particleCount(), 0) << "nothing before it plays";
  flash->Play();
  EXPECT_EQ(flash->particleCount(), 30) << "the opening burst goes at once";
  world.Frames(10);  // 0.2 s
  EXPECT_EQ(flash->particleCount(), 40);
  world.Frames(10);  // 0.4 s: the first burst has died
  EXPECT_EQ(flash->particleCount(), 10);
  world.Frames(10);
  EXPECT_EQ(flash->particleCount(), 0);
  EXPECT_FALSE(flash->isPlaying()) << "a cycle that does not loop ends by itself";

  ParticleSystem* smoke = System("Smoke");
  smoke->rateOverTime = 50.0f;
  smoke->Play();
  // Set after Play() but before a frame has run, so what the rate emits gets this lifetime. Ten
  // seconds outlast the three simulated here, so no death disturbs the counts.
  smoke->startLifetime = {10.0f, 10.0f};
  world.Frames(50);
  EXPECT_NEAR(smoke->particleCount(), 50, 1) << "50 a second for a second";
  smoke->maxParticles = 60;
  world.Frames(50);
  EXPECT_EQ(smoke->particleCount(), 60) << "never more than its maximum";
  smoke->SetEmission(false);
  world.Frames(50);
  EXPECT_EQ(smoke->particleCount(), 60) << "emission off, the particles out live on";
  EXPECT_TRUE(smoke->isPlaying());
  smoke->SetEmission(true);
  smoke->Stop();
  EXPECT_FALSE(smoke->isPlaying());
  smoke->Stop(true);
  EXPECT_EQ(smoke->particleCount(), 0) << "stopping with clear takes them at once";
}

TEST_F(ParticleTest, AFinishedEffectRemovesItsObjectAndPauseHoldsIt) {
  ParticleSystem* sparks = System("Sparks");
  sparks->looping = false;
  sparks->duration = 0.1f;
  sparks->bursts = {{0.0f, 12}};
  sparks->startLifetime = {0.1f, 0.5f};
  sparks->destroyWhenDone = true;
  sparks->Play();
  world.Frame();
  EXPECT_EQ(sparks->particleCount(), 12);
  Time::SetTimeScale(0.0f);
  // These two seconds would outlast the longest lifetime of 0.5 s four times over if ageing
  // ignored the time scale.
  world.Frames(100);
  // Looked up by name, because the old pointer would dangle had the effect already removed its
  // object.
  ASSERT_NE(world.engine().Find("Sparks"), nullptr);
  EXPECT_EQ(world.engine().Find("Sparks")->GetComponent<ParticleSystem>()->particleCount(), 12)
      << "a paused game holds its effects";
  Time::SetTimeScale(1.0f);
  world.Frames(30);
  EXPECT_EQ(world.engine().Find("Sparks"), nullptr) << "gone once its last particle died";
}

TEST_F(ParticleTest, ParticlesFlyInTheirConeFallAndShrinkInTheirSpace) {
  ParticleSystem* jet = System("Jet");
  jet->transform().SetPosition({10.0f, 0.0f, 0.0f});
  jet->transform().SetRotation(Euler(0.0f, 90.0f, 0.0f));  // forward is +x
  jet->coneAngle = 10.0f;
  jet->startSpeed = {10.0f, 10.0f};
  jet->startLifetime = {5.0f, 5.0f};
  jet->startSize = {2.0f, 2.0f};
  jet->endSize = 0.0f;
  jet->startColor = jet->startColor2 = {1.0f, 0.5f, 0.0f, 1.0f};
  jet->endColor = {0.0f, 0.0f, 0.0f, 0.0f};
  jet->gravityModifier = 1.0f;
  // Emit() works without Play(), and the frames still move and age what it put out.
  jet->Emit(20);
  world.Frames(50);  // 1 s
  for (const Particle& p : jet->particles()) {
    // A particle on the cone's edge, 10 degrees off, still covers 10 x cos 10 = 9.8 units along x
    // and so passes 19 from its start at 10. The same tilt can lift it by 1.7 units, so the bound
    // on the fall leaves room for that.
    EXPECT_GT(p.position.x, 19.0f) << "flew about 10 units forward";
    EXPECT_LT(p.position.y, -3.0f) << "and fell";
    // At 1 s of 5 a fifth of the life is gone: size going from 2 to 0 gives 1.6, red going from 1
    // to 0 gives 0.8.
    EXPECT_NEAR(jet->SizeOf(p), 1.6f, 0.01f);
    EXPECT_NEAR(jet->ColorOf(p).x, 0.8f, 0.01f);
  }
  // World space: moving the object leaves its particles where they are; local space takes them.
  const Vec3 before = jet->particles()[0].position;
  jet->transform().SetPosition({0.0f, 50.0f, 0.0f});
  EXPECT_EQ(Vec3(jet->SimulationToWorld() * Vec4(before, 1.0f)), before);
  jet->simulationSpace = ParticleSpace::Local;
  EXPECT_NEAR(Vec3(jet->SimulationToWorld() * Vec4(before, 1.0f)).y, before.y + 50.0f, 1e-3f);
}

TEST_F(ParticleTest, TheSameSeedPlaysTheSameParticlesWithoutAllocatingOnceWarm) {
  auto run = [](uint64_t seed) {
    testing_support::TestWorld world{0.02f, seed};
    Random::InitState(seed);
    ParticleSystem* system = nullptr;
    {
      Engine::BuildScope scope(world.engine());
      system = world.engine().CreateObject("Fire")->AddComponent<ParticleSystem>();
    }
    system->coneAngle = 60.0f;
    system->rateOverTime = 200.0f;
    system->startSpeed = {1.0f, 4.0f};
    system->startLifetime = {0.2f, 0.6f};
    system->maxParticles = 100;
    const size_t room = system->particles().capacity();
    world.Frames(100);
    EXPECT_EQ(system->particles().capacity(), room) << "its room was made when it woke";
    std::vector<Vec3> positions;
    // Copied out, since the world and its particles go when the lambda returns.
    for (const Particle& p : system->particles()) positions.push_back(p.position);
    return positions;
  };
  const auto first = run(7);
  // Two empty runs would compare equal and prove nothing.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, run(7));
  EXPECT_NE(first, run(8));
}

}  // namespace
