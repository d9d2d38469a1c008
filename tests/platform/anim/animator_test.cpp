/*
 * Drives animators frame by frame and checks the state they are in, how far they have played, how
 * they move their object and which events they send. Most tests share one walking controller whose
 * parameters they set before stepping the world; the rest build small controllers for a single
 * question. A change to a parameter shows in the state machine on the next frame. The last test
 * needs no world, since it inspects a faulty controller without playing it.
 */
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

namespace {

// The root velocity is in metres per second and defaults to none, for clips that play on the spot.
std::shared_ptr<AnimationClip> MakeClip(const char* name, float length, bool loop, Vec3 velocity = Vec3(0.0f)) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = loop;
  clip->rootVelocity = velocity;
  return clip;
}

// Idle, walk (1 m/s) and run (4 m/s) blended by "Forward" in "Grounded"; "Airborne" while not
// "OnGround"; a one-shot "Stomp" by trigger that returns to "Grounded" when played out.
std::shared_ptr<AnimatorController> Walker() {
  auto c = std::make_shared<AnimatorController>();
  // The third value is the default. "OnGround" starts true, otherwise the robot would leave for
  // "Airborne" on its first frame.
  c->parameters = {{"Forward", ParameterType::Float},
                   {"OnGround", ParameterType::Bool, 1.0f},
                   {"Stomp", ParameterType::Trigger}};
  AnimatorLayer layer;
  layer.name = "Base";
  // No default state is named, so the layer starts in the first one added; the order of these
  // lines therefore matters.
  layer.states.push_back({"Grounded",
                          Motion::BlendBy("Forward", {{0.0f, MakeClip("Idle", 2.0f, true)},
                                                      {0.5f, MakeClip("Walk", 1.0f, true, {0, 0, 1})},
                                                      {1.0f, MakeClip("Run", 0.5f, true, {0, 0, 4})}})});
  layer.states.push_back({"Airborne", Motion::Clip(MakeClip("Fall", 1.0f, true))});
  layer.states.push_back({"Stomp", Motion::Clip(MakeClip("StompClip", 0.8f, false))});
  // After the conditions come whether to wait for the exit time, that time in passes of the clip,
  // and the length of the fade in seconds. Only the way out of "Stomp" waits for its clip.
  layer.transitions = {
      {"Grounded", "Airborne", {{"OnGround", ConditionMode::IfNot}}, false, 1.0f, 0.0f},
      {"Airborne", "Grounded", {{"OnGround", ConditionMode::If}}, false, 1.0f, 0.0f},
      {"Grounded", "Stomp", {{"Stomp", ConditionMode::If}}, false, 1.0f, 0.1f},
      {"Stomp", "Grounded", {}, true, 1.0f, 0.0f},
  };
  c->layers.push_back(layer);
  return c;
}

struct Walking : ::testing::Test {
  void SetUp() override {
    body = world.engine().CreateObject("Robot");
    animator = body->AddComponent<Animator>();
    animator->SetController(Walker());
  }
  // Reads layer 0, the only one the controller has.
  std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }

  TestWorld world;  // 50 frames a second
  GameObject* body;
  Animator* animator;
};

TEST_F(Walking, ParametersMoveTheStateMachine) {
  world.Frame();
  EXPECT_EQ(State(), "Grounded");
  EXPECT_TRUE(animator->GetBool("OnGround")) << "declared defaults";

  animator->SetBool("OnGround", false);
  world.Frame();
  EXPECT_EQ(State(), "Airborne");
  animator->SetBool("OnGround", true);
  world.Frame();
  EXPECT_EQ(State(), "Grounded");

  // A trigger is used up by the transition it starts, which fades for 0.1 s.
  animator->SetTrigger("Stomp");
  world.Frame();
  EXPECT_TRUE(animator->IsInTransition(0));
  // A trigger can be read like a bool. Left set, it would start the stomp again after the return
  // to "Grounded".
  EXPECT_FALSE(animator->GetBool("Stomp"));
  // Five frames are exactly the 0.1 s of the fade.
  world.Frames(5);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(State(), "Stomp");
  // The one-shot leaves by its exit time, after 0.8 s.
  world.Seconds(0.6);
  // About 0.7 s of the 0.8 s clip have played, time spent fading included, which is a normalised
  // time near 0.9. Another 0.2 s takes it past the end.
  EXPECT_EQ(State(), "Stomp");
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f);
  world.Seconds(0.2);
  EXPECT_EQ(State(), "Grounded");
}

TEST_F(Walking, NormalisedTimeCountsPassesOfTheBlendedLength) {
  animator->SetFloat("Forward", 0.5f);  // all walk: 1 s a pass
  world.Seconds(2.5);
  const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Grounded"));
  // The whole part counts completed passes and the fraction is the place within the current one.
  // The tolerance is one and a half frames.
  EXPECT_NEAR(info.normalizedTime, 2.5f, 0.03f);
  EXPECT_FLOAT_EQ(info.length, 1.0f);
  animator->SetFloat("Forward", 0.75f);  // half walk, half run: 0.75 s
  // 0.75 lies midway between walk and run, so the length is (1.0 + 0.5) / 2. No frame is stepped
  // in between: the length follows the parameter at once.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 0.75f);
}

TEST_F(Walking, RootMotionMovesTheObjectAlongItsFacingUnlessSwitchedOff) {
  body->transform().SetRotation(Euler(0.0f, 90.0f, 0.0f));  // facing +x
  // Velocities blend as lengths do: 0.75 gives (1 + 4) / 2 = 2.5 m/s. A value of 2 lies past the
  // last point and is held at the run's 4 m/s.
  const struct {
    float forward;
    bool applyRootMotion;
    float speed;  // metres per second the clips carry the object
  } cases[] = {{0.0f, true, 0.0f}, {0.5f, true, 1.0f}, {0.75f, true, 2.5f}, {1.0f, true, 4.0f}, {2.0f, true, 4.0f},
               {1.0f, false, 4.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forward);
    body->transform().SetPosition(Vec3(0.0f));
    animator->SetFloat("Forward", c.forward);
    animator->applyRootMotion = c.applyRootMotion;
    world.Seconds(1.0);
    EXPECT_NEAR(body->transform().position().x, c.applyRootMotion ? c.speed : 0.0f, 1e-3f);
    EXPECT_NEAR(body->transform().position().z, 0.0f, 1e-3f);
    // One frame's share of the motion, for example 4 m/s * 0.02 s = 0.08 m.
    EXPECT_NEAR(animator->deltaPosition().x, c.speed * 0.02f, 1e-4f) << "reported either way";
  }
}

// A component that takes the root motion moves the object its own way; the animator then does not.
class Mover : public Component, public AnimatorMoveHandler {
  RG_COMPONENT(Mover, Component)
 public:
  void OnAnimatorMove() override {
    ++calls;
    // The animator has worked out this frame's step before it calls, so adding the steps up gives
    // the whole distance.
    total += GetComponent<Animator>()->deltaPosition();
  }
  int calls = 0;
  Vec3 total{0.0f};
};
RG_REGISTER(Mover)

TEST_F(Walking, AMoveHandlerTakesTheRootMotionInstead) {
  auto* mover = body->AddComponent<Mover>();
  animator->SetFloat("Forward", 1.0f);
  world.Seconds(1.0);
  EXPECT_EQ(mover->calls, 50);
  // 50 steps of 0.08 m each. The object itself must not have moved at all, or the motion would be
  // applied twice.
  EXPECT_NEAR(mover->total.z, 4.0f, 1e-3f);
  EXPECT_EQ(body->transform().position(), Vec3(0.0f));

  Time::SetTimeScale(0.0f);
  world.Frames(5);
  EXPECT_EQ(mover->calls, 50) << "nothing to move while the game stands still";
}

TEST(Animator, GameTimeOrRealTime) {
  TestWorld world;
  Time::SetTimeScale(0.0f);
  auto controller = std::make_shared<AnimatorController>();
  controller->layers.push_back({"Base", {{"Fade", Motion::Clip(MakeClip("Fade", 1.0f, false))}}, "", {}});
  Animator* game = world.engine().CreateObject("World")->AddComponent<Animator>();
  Animator* overlay = world.engine().CreateObject("Overlay")->AddComponent<Animator>();
  // Both animators share one controller. It holds only the description, while each animator keeps
  // its own place in the clip, so they can drift apart.
  game->SetController(controller);
  overlay->SetController(controller);
  overlay->updateMode = AnimatorUpdateMode::UnscaledTime;
  world.Seconds(0.5);
  EXPECT_EQ(game->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_NEAR(overlay->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.03f);
}

// Receives the clips' events by name.
class Feet : public Component {
  RG_COMPONENT(Feet, Component)
 public:
  void LeftFoot() { steps += "L"; }
  void RightFoot() { steps += "R"; }
  // The amount comes from the argument stored with the clip's event.
  void Hit(int amount) { hits += amount; }
  std::string steps;
  int hits = 0;
};
RG_REGISTER(Feet, RG_METHOD(LeftFoot), RG_METHOD(RightFoot), RG_METHOD(Hit))

TEST(Animator, EventsFireOncePerPassAndOnceForAOneShot) {
  TestWorld world;
  auto walk = MakeClip("Walk", 1.0f, true);
  walk->events = {{0.0f, "LeftFoot", {}}, {0.5f, "RightFoot", {}}};
  auto punch = MakeClip("Punch", 0.5f, false);
  // Event times are fractions of the clip: 0.6 of half a second is 0.3 s. Read as seconds, 0.6
  // would lie beyond the end and would not fire.
  punch->events = {{0.6f, "Hit", Arg(20)}};
  auto controller = std::make_shared<AnimatorController>();
  controller->layers.push_back({"Base", {{"Walk", Motion::Clip(walk)}, {"Punch", Motion::Clip(punch)}}, "", {}});
  GameObject* robot = world.engine().CreateObject("Robot");
  auto* feet = robot->AddComponent<Feet>();
  auto* animator = robot->AddComponent<Animator>();
  animator->SetController(controller);

  world.Seconds(2.2);
  // Left at 0, right at 0.5, left at 1, right at 1.5 and left at 2 s. The event at the very start
  // of a pass must fire on the first pass too.
  EXPECT_EQ(feet->steps, "LRLRL");
  animator->Play("Punch");
  // Four times the punch's length: a clip that does not loop stays at its end without repeating
  // its event, and the walk no longer sends steps.
  world.Seconds(2.0);
  EXPECT_EQ(feet->hits, 20);
  EXPECT_EQ(feet->steps, "LRLRL");
}

TEST(Animator, ParametersAndStatesThatDoNotExist) {
  TestWorld world;
  Animator* animator = world.engine().CreateObject("Fader")->AddComponent<Animator>();
  EXPECT_FALSE(animator->GetBool("In"));
  EXPECT_FALSE(animator->HasParameter("In"));
  // Setting an undeclared parameter creates it, even though this animator has no controller.
  animator->SetBool("In", true);  // content reads parameters of its own
  EXPECT_TRUE(animator->GetBool("In"));
  animator->SetTrigger("Flash");
  EXPECT_TRUE(animator->ConsumeTrigger("Flash"));
  EXPECT_FALSE(animator->ConsumeTrigger("Flash"));

  // Damped: most of the way in a few damp times, never past the target.
  float previous = 0.0f;
  // 25 steps of 0.02 s are five damp times of 0.1 s. Each step must move towards 1 without falling
  // back or overshooting.
  for (int i = 0; i < 25; ++i) {
    animator->SetFloat("Forward", 1.0f, 0.1f, 0.02f);
    EXPECT_GE(animator->GetFloat("Forward"), previous);
    previous = animator->GetFloat("Forward");
  }
  EXPECT_GT(previous, 0.9f);
  EXPECT_LE(previous, 1.0f);

  animator->Play("Dance");
  EXPECT_TRUE(world.log().Contains("has no state 'Dance'"));
  // The failed Play is logged and leaves no current state behind.
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "");
  world.Frames(3);  // nothing to play is nothing to do
}

TEST(AnimatorController, CheckNamesWhatIsMissing) {
  AnimatorController c;
  c.parameters = {{"Speed", ParameterType::Float}};
  AnimatorLayer layer{"Base", {}, "Idle", {}};
  // The blend asks for "Sped" while the declared parameter is "Speed", and its clip has length
  // zero, so this one state gives two messages.
  layer.states.push_back({"Walk", Motion::BlendBy("Sped", {{0.0f, MakeClip("W", 0.0f, true)}})});
  layer.states.push_back({"Empty", Motion{}});
  // The first transition is wrong in its source, its target and its condition, and each is
  // reported. The second has no condition and no exit time, so nothing could start it.
  layer.transitions = {{"Run", "Jump", {{"Jumping", ConditionMode::If}}}, {"", "Walk", {}}};
  c.layers.push_back(layer);
  // The order is part of the check: the default state first, then the transitions, then the
  // states.
  const std::vector<std::string> expected = {
      "layer 'Base': no default state 'Idle'",
      "layer 'Base': a transition leaves unknown state 'Run'",
      "layer 'Base': a transition enters unknown state 'Jump'",
      "layer 'Base': a transition reads unknown parameter 'Jumping'",
      "layer 'Base': the transition to 'Walk' has nothing to wait for",
      "layer 'Base': state 'Walk' blends by unknown parameter 'Sped'",
      "layer 'Base': state 'Walk' has a clip without length",
      "layer 'Base': state 'Empty' plays nothing",
  };
  EXPECT_EQ(c.Check(), expected);
  // The controller the other tests rely on must pass the same check without a message.
  EXPECT_TRUE(Walker()->Check().empty());
}

}  // namespace
