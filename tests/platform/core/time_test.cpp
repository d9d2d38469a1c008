/*
 * Checks the frame-exact timing of delayed calls, clocks and coroutines. `Ticker` notes the frame
 * numbers in which it was called and `Waiter` notes text events from its routines; the tests step
 * a `TestWorld` by a known number of frames and compare these records. Where the step is set to
 * 0.02 s, frame n stands at n x 0.02 s of unscaled time, which is where the expected frame numbers
 * come from. Other tests cover how a routine ends: by itself, by a stop, by an error or with its
 * object.
 */
#include "tests/platform/core/recorder.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace rg;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

class Ticker : public Component {
  RG_COMPONENT(Ticker, Component)
  std::vector<int> frames;
  void Tick() { frames.push_back(Time::frameCount()); }
};
RG_REGISTER(Ticker, RG_METHOD(Tick))

class Waiter : public Component {
  RG_COMPONENT(Waiter, Component)
  std::vector<std::string> events;
  bool flag = false;

  Routine GameWait(float seconds) {
    events.push_back("begin");
    co_await WaitForSeconds(seconds);
    events.push_back("game " + std::to_string(Time::frameCount()));
  }
  Routine RealWait(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    events.push_back("real " + std::to_string(Time::frameCount()));
  }
  Routine Frames() {
    // StartCoroutine runs the body up to its first wait at once, so `start` is the frame of the
    // start itself and the resume one frame later reads +1.
    const int start = Time::frameCount();
    co_await NextFrame();
    events.push_back("next +" + std::to_string(Time::frameCount() - start));
    co_await WaitUntil([this] { return flag; });
    events.push_back("flag");
  }
  Routine Child() {
    co_await WaitForSeconds(0.1f);
    events.push_back("child");
  }
  Routine Parent() {
    co_await Child();
    events.push_back("parent");
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      events.push_back("tick");
    }
  }
  // Conditions that own what they read, named as they must be.
  Routine Owning(std::shared_ptr<int> counter) {
    auto reached = [counter] { return *counter > 5; };
    co_await WaitUntil(reached);
    auto below = [counter] { return *counter < 10; };
    co_await WaitWhile(below);
    events.push_back("counted");
  }
  Routine Throws() {
    // Waiting first makes the throw happen when the engine resumes the routine within a frame, not
    // inside StartCoroutine.
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};
RG_REGISTER(Waiter)

TEST(Time, RepeatingCallRunsAtOnceThenEverySecondOnExactFrames) {
  TestWorld world(0.02f);  // 50 frames a second
  auto* ticker = world.engine().CreateObject("T")->AddComponent<Ticker>();
  world.Frame();  // frame 1
  ticker->InvokeRepeating("Tick", 0.0f, 1.0f);
  world.Frames(160);
  // Started in frame 1, at 0.02 s, the call is due at once and runs in frame 2. Repeats count from
  // the due time, not from that run: 0.02 + 1 s is 1.02 s, which is frame 51 and not 52, then 101
  // and 151.
  EXPECT_EQ(ticker->frames, (std::vector<int>{2, 51, 101, 151}));
  ticker->CancelInvoke("Tick");
  EXPECT_FALSE(ticker->IsInvoking("Tick"));
  // Without the cancel, the calls of frames 201 and 251 would fall inside these 100.
  world.Frames(100);
  EXPECT_EQ(ticker->frames.size(), 4u);
}

TEST(Time, GameTimeStandsStillAtTimeScaleZeroWhileRealTimeGoesOn) {
  TestWorld world(0.02f);
  GameObject* go = world.engine().CreateObject("W");
  auto* waiter = go->AddComponent<Waiter>();
  auto* ticker = go->AddComponent<Ticker>();
  world.Frame();
  waiter->StartCoroutine(waiter->GameWait(0.5f));
  waiter->StartCoroutine(waiter->RealWait(0.5f));
  ticker->Invoke("Tick", 0.5f);
  Time::SetTimeScale(0.0f);
  world.Frames(100);
  // Both waits start at 0.02 s and last 25 frames of 0.02 s. The real one ends in frame 26
  // although game time stands still.
  EXPECT_EQ(waiter->events, (std::vector<std::string>{"begin", "real 26"}));
  EXPECT_TRUE(ticker->frames.empty()) << "a delayed call counts game time";
  Time::SetTimeScale(1.0f);
  world.Frames(30);
  EXPECT_EQ(waiter->events.size(), 3u);
  // Game time stood still through frame 101, so the 25 frames that the wait needs run from 102 to
  // 126.
  EXPECT_EQ(waiter->events[2], "game 126");
  EXPECT_EQ(ticker->frames, (std::vector<int>{126}));
}

TEST(Time, ScaledAndUnscaledClocks) {
  TestWorld world(0.02f);
  Time::SetTimeScale(0.5f);
  world.Frames(50);
  // 50 frames of 0.02 s make 1 s of real time and, at scale 0.5, half of that in game time; each
  // frame's delta is 0.02 x 0.5 = 0.01.
  EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-4f);
  EXPECT_NEAR(Time::deltaTime(), 0.01f, 1e-6f);
  EXPECT_NEAR(Time::smoothDeltaTime(), 0.01f, 1e-4f);
  EXPECT_EQ(Time::frameCount(), 50);
}

TEST(Routines, NextFrameConditionAndChildRoutine) {
  TestWorld world;
  auto* waiter = world.engine().CreateObject("W")->AddComponent<Waiter>();
  world.Frame();
  waiter->StartCoroutine(waiter->Frames());
  waiter->StartCoroutine(waiter->Parent());
  world.Frame();
  EXPECT_EQ(waiter->events, (std::vector<std::string>{"next +1"})) << "never resumed in the frame it waited";
  // Three more frames leave both routines waiting: the flag is false, and the child's 0.1 s have
  // not passed.
  world.Frames(3);
  EXPECT_EQ(waiter->events.size(), 1u);
  waiter->flag = true;
  world.Frames(10);
  EXPECT_EQ(waiter->events, (std::vector<std::string>{"next +1", "flag", "child", "parent"}));
}

TEST(Routines, FramesForManyAtOnceAreReadyWithTheEngineAndComeBackWhenTheyEnd) {
  if (!detail::RoutineFramesPooled()) GTEST_SKIP() << "each frame is its own allocation under the sanitizer";
  TestWorld world;
  for (const size_t size : {1, 64, 300, 1024}) EXPECT_GE(detail::FreeRoutineFrames(size), 16u) << size;
  auto* waiter = world.engine().CreateObject("W")->AddComponent<Waiter>();
  world.Frame();
  // Taken once the world runs, this count is the level that must hold with a second engine and be
  // reached again after a routine has ended.
  const size_t before = detail::FreeRoutineFrames(256);
  {
    // Another engine on this thread finds the pool stocked and adds nothing to it.
    TestWorld second;
    EXPECT_EQ(detail::FreeRoutineFrames(256), before);
  }
  waiter->StartCoroutine(waiter->Child());
  world.Frames(30);
  EXPECT_EQ(waiter->events, (std::vector<std::string>{"child"}));
  EXPECT_EQ(detail::FreeRoutineFrames(256), before) << "the frame went back to the pool";
}

TEST(Routines, EndWithTheirObjectItsDeactivationOrAStop) {
  TestWorld world;
  GameObject* go = world.engine().CreateObject("W");
  auto* waiter = go->AddComponent<Waiter>();
  world.Frame();
  waiter->StartCoroutine(waiter->Forever());
  world.Frames(3);
  EXPECT_EQ(waiter->events.size(), 3u);
  // Off and on again without a frame between: the deactivation itself ends the routine. It is not
  // merely paused and does not come back.
  go->SetActive(false);
  go->SetActive(true);
  world.Frames(3);
  EXPECT_EQ(waiter->events.size(), 3u) << "deactivation ends the routine";

  RoutineId id = waiter->StartCoroutine(waiter->Forever());
  world.Frames(2);
  waiter->StopCoroutine(id);
  world.Frames(2);
  EXPECT_EQ(waiter->events.size(), 5u);

  waiter->StartCoroutine(waiter->Forever());
  world.Frame();
  world.engine().Destroy(go);
  world.Frames(3);  // the routine is freed with its owner; nothing touches the dead component
  EXPECT_EQ(world.engine().ObjectCount(), 0u);
}

// A component's stop of all its routines still finds them after others of its routines have
// ended, been stopped one by one or started children, and leaves other components' alone.
TEST(Routines, StopAllEndsEveryRoutineOfItsOwnerWhateverEndedBefore) {
  TestWorld world;
  auto* a = world.engine().CreateObject("A")->AddComponent<Waiter>();
  auto* b = world.engine().CreateObject("B")->AddComponent<Waiter>();
  world.Frame();
  a->StartCoroutine(a->Child());
  const RoutineId stopped = a->StartCoroutine(a->Forever());
  world.Frames(12);
  ASSERT_EQ(std::count(a->events.begin(), a->events.end(), "child"), 1);
  a->StopCoroutine(stopped);
  a->StopCoroutine(stopped);  // twice: the second finds nothing left to stop
  a->events.clear();

  a->StartCoroutine(a->Forever());
  a->StartCoroutine(a->Parent());
  b->StartCoroutine(b->Forever());
  world.Frames(2);
  // Two frames are too short for the child's 0.1 s, so the parent is still waiting on it when
  // everything is stopped.
  ASSERT_EQ(a->events, (std::vector<std::string>{"tick", "tick"}));
  a->StopAllCoroutines();
  world.Frames(10);
  EXPECT_EQ(a->events, (std::vector<std::string>{"tick", "tick"})) << "neither the loop nor the parent and its child went on";
  EXPECT_EQ(b->events.size(), 12u) << "the other component's routine runs on";
}

TEST(Routines, AnErrorEndsTheRoutineWithALogLine) {
  TestWorld world;
  auto* waiter = world.engine().CreateObject("W")->AddComponent<Waiter>();
  world.Frame();
  waiter->StartCoroutine(waiter->Throws());
  world.Frames(2);
  EXPECT_TRUE(world.log().Contains("boom"));
}

TEST(Routines, CannotStartOnAnInactiveObject) {
  TestWorld world;
  GameObject* go = world.engine().CreateObject("W");
  auto* waiter = go->AddComponent<Waiter>();
  go->SetActive(false);
  // A refused start returns 0 in place of a routine id and logs the reason.
  EXPECT_EQ(waiter->StartCoroutine(waiter->Forever()), 0u);
  EXPECT_TRUE(world.log().Contains("inactive"));
}

TEST(Time, DelayedDestroyCountsGameTime) {
  TestWorld world(0.02f);
  Ref<GameObject> go = world.engine().CreateObject("Doomed");
  world.engine().Destroy(go.Get(), 1.0f);
  // 49 frames reach 0.98 s, short of the 1 s delay; the 50th reaches it.
  world.Frames(49);
  EXPECT_TRUE(go);
  world.Frames(1);
  EXPECT_FALSE(go);
}

// A routine stopped while it waits lets go of what its condition holds, exactly once.
TEST(Routines, ConditionsThatOwnWhatTheyReadAreReleasedOnceWhenTheRoutineEnds) {
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish);
    TestWorld world;
    auto counter = std::make_shared<int>(0);
    GameObject* holder = world.engine().CreateObject("Holder");
    auto* waiter = holder->AddComponent<Waiter>();
    waiter->StartCoroutine(waiter->Owning(counter));
    world.Frames(2);
    EXPECT_GT(counter.use_count(), 1);
    // 6 satisfies the first wait (over 5) but still holds the second (under 10); 12 then ends the
    // second.
    if (finish) {
      *counter = 6;
      world.Frames(2);
      *counter = 12;
      world.Frames(2);
      EXPECT_EQ(waiter->events, std::vector<std::string>{"counted"});
    } else {
      world.engine().Destroy(holder);
      world.Frames(2);
    }
    // The one count left is the test's own pointer: a release left out would leave more, and one
    // made twice would free the number early.
    EXPECT_EQ(counter.use_count(), 1);
  }
}

}  // namespace
