/*
 * Drives a walking character through physics and animation frames and checks the motor together
 * with its input component and animator. Input enters as virtual axes, buttons or queued keys; the
 * input component turns it into a move, the motor turns that into animator parameters, and the
 * root motion of the walk clip carries the body. Most tests start from a Walker that has already
 * settled on flat ground, because grounding decides which rules apply. Expected speeds therefore
 * follow from the test clips and the length of a physics step.
 */
#include "game/characters/third_person_character.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/physics.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rg;
using testing_support::TestWorld;

namespace {

// The clips of a walker: standing, and a walk that carries it 2 m/s; falling and rising in the air.
std::shared_ptr<AnimatorController> Locomotion() {
  // The clips hold no poses, only a length and a constant root velocity along +z, so the
  // character's speed can be worked out exactly.
  auto clip = [](const char* name, float length, float speed) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->rootVelocity = {0.0f, 0.0f, speed};
    return c;
  };
  auto c = std::make_shared<AnimatorController>();
  // OnGround starts as true. Otherwise the first evaluation could leave for Airborne before the
  // motor has reported any ground.
  c->parameters = {{"Forward", ParameterType::Float}, {"Turn", ParameterType::Float}, {"Jump", ParameterType::Float},
                   {"JumpLeg", ParameterType::Float}, {"OnGround", ParameterType::Bool, 1.0f}};
  AnimatorLayer layer{"Base", {}, "Grounded", {}};
  // Idle and Walk are blended by "Forward", so the speed grows with it: 0.6 gives 0.6 x 2 = 1.2
  // m/s.
  layer.states.push_back({"Grounded", Motion::BlendBy("Forward", {{0.0f, clip("Idle", 2.0f, 0.0f)}, {1.0f, clip("Walk", 1.0f, 2.0f)}})});
  layer.states.push_back({"Airborne", Motion::Clip(clip("Fall", 1.0f, 0.0f))});
  // OnGround alone moves the state in both directions, so the animator's state tells a test what
  // the motor reported.
  layer.transitions = {{"Grounded", "Airborne", {{"OnGround", ConditionMode::IfNot}}, false, 1.0f, 0.1f},
                       {"Airborne", "Grounded", {{"OnGround", ConditionMode::If}}, false, 1.0f, 0.1f}};
  c->layers.push_back(layer);
  return c;
}

struct Walker : TestWorld {
  // The default frame is as long as one physics step, 0.02 s, so counting frames is counting
  // steps. A test that needs several frames within a step passes a shorter time.
  explicit Walker(float frameTime = 0.02f) : TestWorld(frameTime) {
    Engine& e = engine();
    GameObject* ground = e.CreateObject("Ground");
    // The box is 1 unit thick, so with its centre at -0.5 the walking surface lies at y = 0.
    ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<BoxCollider>()->SetSize({200.0f, 1.0f, 200.0f});

    body = e.CreateObject("Robot");
    rigidbody = body->AddComponent<Rigidbody>();
    rigidbody->SetMass(200.0f);
    capsule = body->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.4f);
    capsule->SetHeight(2.0f);
    // Half the height of 2 puts the capsule's lower end at the body's origin, so Position().y is
    // the height of the feet.
    capsule->SetCenter({0.0f, 1.0f, 0.0f});
    animator = body->AddComponent<Animator>();
    animator->SetController(Locomotion());
    motor = body->AddComponent<ThirdPersonCharacterPell>();
    motor->m_GroundCheckDistance = 0.3f;
    input = body->AddComponent<ThirdPersonUserControlPell>();
    // Tests rely on being grounded from their first line. Half a second is also a whole number of
    // steps at both frame times used here.
    Seconds(0.5);  // settle on the ground
  }
  Vec3 Position() const { return body->transform().position(); }
  float Heading() const { return body->transform().eulerAngles().y; }
  InputSystem& keys() { return engine().System<InputSystem>(); }

  GameObject* body;
  Rigidbody* rigidbody;
  CapsuleCollider* capsule;
  Animator* animator;
  ThirdPersonCharacterPell* motor;
  ThirdPersonUserControlPell* input;
};

TEST(Motor, StandsOnTheGroundAndWalksAsFastAsItsAnimation) {
  Walker world;
  EXPECT_TRUE(world.motor->m_IsGrounded);
  EXPECT_NEAR(world.Position().y, 0.0f, 0.1f);
  const Vec3 start = world.Position();
  VirtualInput::SetAxis("Vertical", 1.0f);
  // The first second is left out of the measurement, since the damped start would make the
  // distance come out short of 2 m.
  world.Seconds(1.0);  // "Forward" is damped in, then the walk carries it
  const Vec3 before = world.Position();
  world.Seconds(1.0);
  EXPECT_NEAR(world.Position().z - before.z, 2.0f, 0.15f);
  EXPECT_NEAR(world.Position().x, start.x, 0.05f);
  EXPECT_NEAR(world.animator->GetFloat("Forward"), 1.0f, 0.01f);
  EXPECT_TRUE(world.animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
}

TEST(Motor, MovesAreNormalisedAndTurnTheCharacterByItsTurnRate) {
  // A move longer than 1 is scaled to length 1, and a shorter one is kept. The diagonal has length
  // 1.414 and becomes 0.7071 on both axes; the turn is the angle from straight ahead,
  // atan2(0.7071, 0.7071) = 0.7854 radians. Straight right leaves no forward part and a quarter
  // turn, 1.5708.
  const struct {
    Vec3 move;
    float forward, turn;
  } cases[] = {
      {{0.0f, 0.0f, 0.6f}, 0.6f, 0.0f},                        // used as it is
      {{1.0f, 0.0f, 1.0f}, 0.70711f, 0.78540f},                // a diagonal stick, normalised
      {{1.0f, 0.0f, 0.0f}, 0.0f, 1.57080f},                    // straight right while standing
  };
  for (const auto& c : cases) {
    Walker world;
    // Otherwise the input component would also feed the motor moves.
    world.input->SetEnabled(false);  // the test drives the motor itself
    const float heading = world.Heading();
    world.motor->Move(c.move, false, false);
    EXPECT_NEAR(world.motor->m_ForwardAmount, c.forward, 1e-3f);
    EXPECT_NEAR(world.motor->m_TurnAmount, c.turn, 1e-3f);
    // Turn rate: standing 180, at full forward 360 degrees a second, times the radians asked.
    const float rate = 180.0f + 180.0f * c.forward;
    // Move turns the body at once, with no frame in between. For the diagonal the rate is 180 +
    // 180 x 0.7071 = 307.3, so one step turns it 307.3 x 0.7854 x 0.02 = 4.83 degrees.
    EXPECT_NEAR(DeltaAngle(heading, world.Heading()), c.turn * rate * 0.02f, 1e-2f);
  }
}

// The push is applied in the physics step after the press; on the ground the walk's root motion
// takes over the velocity again in the same frame, so the push shows as the distance it made.
TEST(Motor, AJumpPressPushesForwardAndJumpsOnlyFromTheGroundedState) {
  // All three cases expect the forward push, but only the standing one may also jump. Crouching
  // and being in the air each block the jump on their own.
  const struct {
    const char* name;
    bool crouch;
    bool airborne;
    bool jumps;
  } cases[] = {{"standing", false, false, true}, {"crouching", true, false, false}, {"in the air", false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Walker world;
    if (c.crouch) world.keys().Queue(InputEvent::Key(KeyCode::C, true));
    if (c.airborne) world.body->transform().SetPosition({0.0f, 30.0f, 0.0f});
    // Gives the crouch or the loss of ground time to take effect before the button is pressed.
    world.Frames(2);
    const float zBefore = world.Position().z;
    VirtualInput::PressButton("Jump");
    world.Frame();
    VirtualInput::ReleaseButton("Jump");
    world.Frame();
    EXPECT_NEAR(world.Position().z - zBefore, 0.2f, 0.03f) << "500 x one step of 0.02 s is 10 m/s for a step";
    // The jump sets off at 12 m/s. One step of doubled gravity takes away 2 x 9.81 x 0.02 = 0.39
    // of that, which the tolerance of 0.5 allows for.
    if (c.jumps)
      EXPECT_NEAR(world.rigidbody->velocity().y, 12.0f, 0.5f);
    else
      EXPECT_LT(world.rigidbody->velocity().y, 1.0f);
  }
}

TEST(Motor, TwoPressesBetweenTwoPhysicsStepsCountOnce) {
  Walker world(0.004f);  // five frames to a physics step; the settling ended on a step
  // Two presses with their releases take four frames, 0.016 s, so both arrive before the next
  // physics step.
  for (int i = 0; i < 2; ++i) {
    VirtualInput::PressButton("Jump");
    world.Frame();
    VirtualInput::ReleaseButton("Jump");
    world.Frame();
  }
  // That makes nine frames, 0.036 s, which hold exactly one step. If presses were counted instead
  // of remembered as a single request, the forward speed would be 20 and not 10.
  world.Frames(5);
  EXPECT_NEAR(world.rigidbody->velocity().z, 10.0f, 0.6f) << "one push, in the air after one jump";
  EXPECT_GT(world.rigidbody->velocity().y, 10.0f);
}

TEST(Motor, AirborneGravityIsDoubledAndTheGroundRayWaitsForTheFall) {
  Walker world;
  world.body->transform().SetPosition({0.0f, 50.0f, 0.0f});
  world.rigidbody->SetVelocity(Vec3(0.0f));
  // Half a second at twice 9.81 gives 9.81 m/s downwards and a fall of about 2.5 m, so the ground
  // is still far below.
  world.Seconds(0.5);
  EXPECT_FALSE(world.motor->m_IsGrounded);
  EXPECT_NEAR(world.rigidbody->velocity().y, -2.0f * 9.81f * 0.5f, 0.6f);
  EXPECT_FLOAT_EQ(world.motor->m_GroundCheckDistance, 0.3f) << "falling: the full ray";
  EXPECT_TRUE(world.animator->GetCurrentAnimatorStateInfo(0).IsName("Airborne"));
  EXPECT_LT(world.animator->GetFloat("Jump"), -5.0f);

  // A jump at 12 m/s rises only 0.24 m in its first step, so a ray of 0.3 could still find the
  // floor and ground the character again at once. Shortening the ray while it rises prevents that.
  world.rigidbody->SetVelocity({0.0f, 5.0f, 0.0f});
  world.Frames(1);
  EXPECT_FLOAT_EQ(world.motor->m_GroundCheckDistance, 0.01f) << "rising: nearly none";
  // From this height, with 5 m/s upwards, the landing comes after about 2.5 seconds; the rest is
  // time to settle.
  world.Seconds(4.0);
  EXPECT_TRUE(world.motor->m_IsGrounded);
  EXPECT_EQ(world.animator->GetFloat("Jump"), 0.0f);
}

TEST(Motor, AimModeWalksBackwardsOnTheForwardWalkWhenThePlayerPullsBack) {
  Walker world;
  GameObject* view = world.engine().CreateObject("View");
  // The downward tilt must not shorten the move. If it were not flattened out, 0.6 would become
  // 0.6 x cos 20 = 0.56 and miss the check below.
  view->transform().SetRotation(Euler(20.0f, 0.0f, 0.0f));  // looking a little down, along +z
  world.input->m_Cam = &view->transform();
  world.input->takeHorizontalInput = false;

  VirtualInput::SetAxis("Vertical", -1.0f);
  VirtualInput::SetAxis("Horizontal", 1.0f);  // ignored in aim mode
  // Long enough for the damped "Forward" to reach 0.6 and for the body's speed to become steady at
  // -0.7 x 0.6 x 0.8 x 2 = -0.67 m/s.
  world.Seconds(1.5);
  EXPECT_NEAR(world.input->m_Move.z, 0.6f, 1e-3f) << "the motor is asked to walk forward at 0.6";
  EXPECT_NEAR(world.input->m_Move.x, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(world.animator->speed, 0.8f);
  // The walk plays at 0.6 x 0.8 of its 2 m/s; the body goes back at 0.7 of that.
  EXPECT_NEAR(world.rigidbody->velocity().z, -0.7f * 0.6f * 0.8f * 2.0f, 0.08f);

  // Without a view, aim-mode input is not limited and runs along the world axes.
  world.input->m_Cam = nullptr;
  // The pull of -1 now reaches the motor unchanged in sign and size; turning it into a forward
  // walk at 0.6 needs the view.
  world.Frames(2);
  EXPECT_NEAR(world.input->m_Move.z, -1.0f, 1e-3f);
}

TEST(Motor, CrouchingHalvesTheCapsuleAndALowCeilingKeepsItDown) {
  Walker world;
  world.keys().Queue(InputEvent::Key(KeyCode::C, true));
  world.Frames(2);
  EXPECT_TRUE(world.motor->m_Crouching);
  EXPECT_FLOAT_EQ(world.capsule->height(), 1.0f);
  // Height and centre are halved together: 0.5 minus half of 1 is 0, so the feet stay on the
  // ground. Halving the height alone would leave the capsule hanging above it.
  EXPECT_EQ(world.capsule->center(), Vec3(0.0f, 0.5f, 0.0f));

  // Under a ceiling at 1.5 m, letting go of crouch does not stand the character up.
  GameObject* ceiling = world.engine().CreateObject("Ceiling");
  // The lower face is at 1.75 - 0.25 = 1.5, above the crouched capsule's top at 1 but below the
  // standing one's at 2.
  ceiling->transform().SetPosition({0.0f, 1.75f, 0.0f});
  ceiling->AddComponent<BoxCollider>()->SetSize({4.0f, 0.5f, 4.0f});
  world.keys().Queue(InputEvent::Key(KeyCode::C, false));
  world.Frames(3);
  EXPECT_TRUE(world.motor->m_Crouching);
  EXPECT_FLOAT_EQ(world.capsule->height(), 1.0f);

  world.engine().DestroyImmediate(ceiling);
  // No new key event is needed: the headroom is tested again as frames pass, and the character
  // stands up by itself once there is space.
  world.Frames(2);
  EXPECT_FALSE(world.motor->m_Crouching);
  EXPECT_FLOAT_EQ(world.capsule->height(), 2.0f);
}

TEST(Motor, ACrouchPressUnderACeilingThatAlreadyHoldsItDownDoesNotShrinkTheCapsule) {
  Walker world;
  GameObject* ceiling = world.engine().CreateObject("Ceiling");
  ceiling->transform().SetPosition({0.0f, 1.95f, 0.0f});  // lower than the standing capsule's top
  ceiling->AddComponent<BoxCollider>()->SetSize({4.0f, 0.1f, 4.0f});
  world.Frames(2);
  // Lack of headroom sets the crouching flag but leaves the capsule's size alone.
  ASSERT_TRUE(world.motor->m_Crouching) << "held down by the headroom alone";
  EXPECT_FLOAT_EQ(world.capsule->height(), 2.0f);
  // The capsule shrinks only on the change from standing to crouching. The flag is already set
  // here, so the key press finds no such change and the height stays 2.
  world.keys().Queue(InputEvent::Key(KeyCode::C, true));
  world.Frames(2);
  EXPECT_FLOAT_EQ(world.capsule->height(), 2.0f);
}

TEST(Motor, ACharacterMissingItsPartsSaysSoAndStaysPut) {
  // A bare world with neither ground nor Rigidbody, so any change of position could come only from
  // the two components.
  TestWorld world;
  GameObject* body = world.engine().CreateObject("Statue");
  body->AddComponent<ThirdPersonCharacterPell>();
  body->AddComponent<ThirdPersonUserControlPell>();
  // The held axis asks for a move in each of the frames, so the missing parts are met repeatedly
  // and not just at the start.
  VirtualInput::SetAxis("Vertical", 1.0f);
  world.Frames(5);
  EXPECT_TRUE(world.log().Contains("needs an Animator, a Rigidbody and a CapsuleCollider"));
  EXPECT_EQ(body->transform().position(), Vec3(0.0f));
}

}  // namespace
