/*
 * Sends operations by name to Recorder components and checks who receives them, how the argument
 * is converted and what is logged when a call cannot be made. SendMessage acts at once, while
 * Invoke queues a call that a later frame runs. Most recorders get a null journal, because these
 * tests read their counters and last amount instead.
 */
#include "tests/platform/core/recorder.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

TEST(Messages, ReachEveryComponentThatRegisteredTheOperation) {
  TestWorld world;
  GameObject* go = world.engine().CreateObject("Target");
  auto* first = go->AddComponent<Recorder>(nullptr, "a");
  auto* second = go->AddComponent<Recorder>(nullptr, "b");
  go->SendMessage("Hit", 20, SendMessageOptions::DontRequireReceiver);
  EXPECT_EQ(first->hits, 1);
  EXPECT_EQ(second->hits, 1);
  EXPECT_EQ(world.log().entries().size(), 0u);
}

TEST(Messages, ArgumentsAreConverted) {
  struct Case {
    const char* method;
    Arg arg;
    float expected;
  };
  const Case cases[] = {
      {"Hit", Arg(20), 20.0f},       {"Hit", Arg(7.9f), 7.0f},   // float to int truncates
      {"Scale", Arg(3), 3.0f},       {"Scale", Arg(2.5f), 2.5f}, // int to float
      {"Hit", Arg(), 0.0f},                                       // no argument: zero
  };
  for (const Case& c : cases) {
    // A new world for each case keeps one case's receivers and log out of the next.
    TestWorld world;
    GameObject* go = world.engine().CreateObject("Target");
    auto* r = go->AddComponent<Recorder>(nullptr, "a");
    // A value that no case expects, so the 0 of the call without an argument must really have been
    // written.
    r->lastAmount = -1.0f;
    go->SendMessage(c.method, c.arg);
    EXPECT_FLOAT_EQ(r->lastAmount, c.expected) << c.method << " " << ArgToString(c.arg);
  }
}

TEST(Messages, UnknownNameIsSilentWithoutReceiverRequiredAndLoggedOtherwise) {
  TestWorld world;
  GameObject* go = world.engine().CreateObject("Wall");
  go->AddComponent<Recorder>(nullptr, "a");
  go->SendMessage("ApplyDamage", 30, SendMessageOptions::DontRequireReceiver);
  EXPECT_TRUE(world.log().entries().empty());
  // Leaving out the option means a receiver is required, so the same call now logs an error.
  go->SendMessage("ApplyDamage", 30);
  EXPECT_TRUE(world.log().Contains("SendMessage ApplyDamage has no receiver!"));
  // The name is known here but the text cannot become a number, which is reported differently from
  // a missing receiver.
  go->SendMessage("Hit", std::string("lots"));
  EXPECT_TRUE(world.log().Contains("Failed to call function Hit"));
}

TEST(Messages, DelayedCallsByNameAreCheckedWhenScheduled) {
  TestWorld world;
  auto* r = world.engine().CreateObject("A")->AddComponent<Recorder>(nullptr, "a");
  r->Invoke("NoSuchThing", 1.0f);
  EXPECT_TRUE(world.log().Contains("Trying to Invoke method: Recorder.NoSuchThing couldn't be called."));
  // The unknown name was rejected when scheduled, so nothing waits for the 1 s to pass.
  EXPECT_FALSE(r->IsInvoking());
  r->Invoke("Hit", 0.0f);
  // A delay of 0 still waits for the next frame; the call is pending and has not run yet.
  EXPECT_TRUE(r->IsInvoking("Hit"));
  world.Frame();
  EXPECT_EQ(r->hits, 1);
  // A call that has run leaves the queue.
  EXPECT_FALSE(r->IsInvoking());
}

}  // namespace
