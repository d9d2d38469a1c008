/*
 * Drives an Animator state machine and the simpler Animation player on a three-part body and reads
 * the result back from the parts' transforms. Clips are built from curves that name a part by its
 * path below the body, simulated time passes, and pitch, position or scale is compared with values
 * worked out by hand. Blends, cross-fades, layers and distance-based posing are checked the same
 * way. The expected numbers depend on the rest pose that the fixture sets before a component is
 * added, because the curves are laid over that pose.
 */
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

namespace {

PartCurve Curve(const char* path, CurveProperty property, std::vector<PartCurve::Key> keys) {
  return {path, property, std::move(keys)};
}

// Key times are fractions of the clip's length, not seconds: in a clip of 0.3 s a key at 1.0 is
// reached after 0.3 s.
std::shared_ptr<AnimationClip> Clip(const char* name, float length, bool loop, std::vector<PartCurve> curves) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = loop;
  clip->curves = std::move(curves);
  return clip;
}

// Turns the forward vector by the local rotation and measures its angle below the horizontal, so a
// parent's turn plays no part. Under a pitch of 30 degrees forward becomes (0, -0.5, 0.87), and
// atan2(0.5, 0.87) gives 30. A roll about z leaves forward where it is, so the leg's rest roll of
// 5 degrees reads as pitch 0.
float PitchOf(const Transform& t) {
  const Vec3 f = t.localRotation() * Vectors::forward;  // a positive x angle pitches forward down
  return std::atan2(-f.y, f.z) * kRad2Deg;
}

// A leg hangs from the hips of a body; a lamp on the body is moved by code alone.
struct Rig : ::testing::Test {
  void SetUp() override {
    body = world.engine().CreateObject("Body");
    hips = world.engine().CreateObject("Hips", &body->transform());
    hips->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    leg = world.engine().CreateObject("Leg", &hips->transform());
    leg->transform().SetLocalPosition({0.3f, 0.0f, 0.0f});
    leg->transform().SetLocalRotation(Euler(0.0f, 0.0f, 5.0f));  // its rest pose, kept under the clips
  }
  float LegPitch() const { return PitchOf(leg->transform()); }

  // Simulated time moves 0.01 s a frame, so half a second is about 50 frames. The tolerances in
  // the tests are chosen against the change one such frame makes.
  TestWorld world{0.01f};
  GameObject* body;
  GameObject* hips;
  GameObject* leg;
};

TEST_F(Rig, CurvesSampleBetweenKeysAndAcrossTheLoop) {
  // With looping, the stretch after the last key leads back to the first: 0.75 lies midway between
  // -30 at 0.5 and 30 at 1.0, hence 0, and 1.25 wraps to 0.25. Without looping, times outside the
  // keys take the nearest key's value, so 0.75 stays at -30 and -1 gives 30.
  const PartCurve swing = Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {30, 0, 0}}, {0.5f, {-30, 0, 0}}});
  const struct {
    float t;
    bool loop;
    float x;
  } cases[] = {{0.0f, true, 30},  {0.25f, true, 0},  {0.5f, true, -30}, {0.75f, true, 0},
               {1.25f, true, 0},  {0.75f, false, -30}, {-1.0f, false, 30}};
  for (const auto& c : cases) EXPECT_NEAR(swing.Sample(c.t, c.loop).x, c.x, 1e-4f) << c.t << (c.loop ? " looping" : " once");
  // The neutral value of a scale is one on each axis; a zero here would collapse the part.
  EXPECT_EQ(Curve("X", CurveProperty::Scale, {}).Sample(0.3f, true), Vec3(1.0f)) << "no keys: rest";
}

TEST_F(Rig, AStateMovesTheNamedPartsFromTheirRestPose) {
  auto controller = std::make_shared<AnimatorController>();
  controller->layers.push_back({"Base", {{"Walk", Motion::Clip(Clip("Walk", 1.0f, true, {
      Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {30, 0, 0}}, {0.5f, {-30, 0, 0}}}),
      Curve("Hips", CurveProperty::Position, {{0.0f, {0, 0, 0}}, {0.5f, {0, -0.1f, 0}}}),
      Curve("Hips", CurveProperty::Scale, {{0.0f, {2, 2, 2}}})}))}}, "", {}});
  auto* animator = body->AddComponent<Animator>();
  animator->SetController(controller);
  world.Seconds(0.5);  // halfway through the pass
  EXPECT_NEAR(LegPitch(), -30.0f, 1.0f);
  // Pitch alone cannot tell which rotation comes first, as both orders give about -30. The rest
  // roll of 5 degrees makes them differ: the reversed product has a dot of about 0.99975 with this
  // one and fails the 0.9999 limit. The absolute value is taken because q and -q are the same
  // rotation.
  const Quat expected = Euler(0.0f, 0.0f, 5.0f) * Euler(-30.0f, 0.0f, 0.0f);
  EXPECT_GT(std::abs(glm::dot(leg->transform().localRotation(), expected)), 0.9999f) << "turned after its rest rotation";
  // The curve's value is an offset from the rest position: 1.0 at rest plus -0.1 gives 0.9.
  EXPECT_NEAR(hips->transform().localPosition().y, 0.9f, 0.01f);
  EXPECT_NEAR(hips->transform().localScale().x, 2.0f, 1e-4f);
  EXPECT_EQ(leg->transform().localPosition(), Vec3(0.3f, 0.0f, 0.0f)) << "no clip moves the leg's position";
  world.Seconds(0.5);
  EXPECT_NEAR(LegPitch(), 30.0f, 1.0f);
}

// Prepared while its machine is built asleep, an animator moves nothing until woken, and then
// plays from its rest pose as one bound at its first frame does.
TEST_F(Rig, APreparedAnimatorWaitsAsleepAndPlaysFromItsRestPoseWhenWoken) {
  auto controller = std::make_shared<AnimatorController>();
  controller->layers.push_back({"Base", {{"Walk", Motion::Clip(Clip("Walk", 1.0f, true, {
      Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {30, 0, 0}}, {0.5f, {-30, 0, 0}}})}))}}, "", {}});
  body->SetActive(false);
  auto* animator = body->AddComponent<Animator>();
  animator->SetController(controller);
  animator->Prepare();
  world.Seconds(0.3);
  EXPECT_NEAR(LegPitch(), 0.0f, 1e-3f) << "asleep, nothing moves";
  body->SetActive(true);
  // The 0.3 s spent asleep must not count towards the clip. If it did, the pass would stand at 0.8
  // here and the leg would be near +6 degrees instead of -30.
  world.Seconds(0.5);
  EXPECT_NEAR(LegPitch(), -30.0f, 1.0f);
  const Quat expected = Euler(0.0f, 0.0f, 5.0f) * Euler(-30.0f, 0.0f, 0.0f);
  EXPECT_GT(std::abs(glm::dot(leg->transform().localRotation(), expected)), 0.9999f) << "turned after its rest rotation";
}

TEST_F(Rig, BlendsAndCrossFadesWeighThePosesTheyMix) {
  // A single key holds one angle for the whole clip, so the pitches below depend on the weights
  // and not on the moment they are read.
  auto bent = [](const char* name, float degrees) {
    return Clip(name, 1.0f, true, {Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {degrees, 0, 0}}})});
  };
  auto controller = std::make_shared<AnimatorController>();
  controller->parameters = {{"Forward", ParameterType::Float}, {"Kneel", ParameterType::Bool}};
  AnimatorLayer base{"Base", {}, "", {}};
  // The blend runs between the thresholds 0 and 1, so 0.25 gives the walk a quarter of the weight:
  // 0.25 * 40 = 10 degrees. The idle clip has no curves and so contributes the rest pitch of 0.
  base.states.push_back({"Grounded", Motion::BlendBy("Forward", {{0.0f, Clip("Idle", 2.0f, true, {})},
                                                                 {1.0f, bent("Walk", 40.0f)}})});
  base.states.push_back({"Kneeling", Motion::Clip(bent("Kneel", -60.0f))});
  base.transitions = {{"Grounded", "Kneeling", {{"Kneel", ConditionMode::If}}, false, 1.0f, 0.4f}};
  controller->layers.push_back(base);
  auto* animator = body->AddComponent<Animator>();
  animator->SetController(controller);

  animator->SetFloat("Forward", 0.25f);
  world.Frames(2);
  EXPECT_NEAR(LegPitch(), 10.0f, 0.5f) << "a quarter of the walk, the rest idle (the rest pose)";
  animator->SetFloat("Forward", 1.0f);
  animator->SetBool("Kneel", true);
  // Half of the 0.4 s fade has passed: 0.5 * 40 + 0.5 * -60 = -10. A frame shifts the mix by 2.5
  // degrees, so the tolerance of 2 does not let the fade start a whole frame late.
  world.Seconds(0.2);
  EXPECT_NEAR(LegPitch(), -10.0f, 2.0f) << "halfway through the fade from +40 to -60";
  world.Seconds(0.3);
  EXPECT_NEAR(LegPitch(), -60.0f, 0.5f);
}

TEST_F(Rig, ALaterLayerOverridesOnlyThePartsItAnimates) {
  auto controller = std::make_shared<AnimatorController>();
  controller->parameters = {{"Hit", ParameterType::Trigger}};
  controller->layers.push_back({"Base", {{"Walk", Motion::Clip(Clip("Walk", 1.0f, true, {
      Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {20, 0, 0}}}),
      Curve("Hips", CurveProperty::Position, {{0.0f, {0, 0.5f, 0}}})}))}}, "", {}});
  // This layer starts in the named state "None", whose clip has no curves, so the base layer shows
  // through until a transition leaves it.
  AnimatorLayer reactions{"Reactions", {}, "None", {}};
  reactions.states.push_back({"None", Motion::Clip(Clip("None", 1.0f, true, {}))});
  reactions.states.push_back({"Flinch", Motion::Clip(Clip("Flinch", 0.5f, false, {
      Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {-40, 0, 0}}})}))});
  // The empty source name lets the trigger start the flinch from "None". The way back has no
  // condition and waits for one full pass of the clip, 0.5 s. Both switch without a fade.
  reactions.transitions = {{"", "Flinch", {{"Hit", ConditionMode::If}}, false, 1.0f, 0.0f},
                           {"Flinch", "None", {}, true, 1.0f, 0.0f}};
  controller->layers.push_back(reactions);
  auto* animator = body->AddComponent<Animator>();
  animator->SetController(controller);

  world.Frames(2);
  EXPECT_NEAR(LegPitch(), 20.0f, 0.5f) << "the reaction layer at rest adds nothing";
  animator->SetTrigger("Hit");
  world.Frames(2);
  EXPECT_NEAR(LegPitch(), -40.0f, 0.5f);
  EXPECT_NEAR(hips->transform().localPosition().y, 1.5f, 1e-3f) << "the walk still moves what the flinch leaves";
  // Longer than the flinch's 0.5 s. The trigger has to be used up by the first transition, or the
  // flinch would start again and the leg would still read -40.
  world.Seconds(0.6);
  EXPECT_NEAR(LegPitch(), 20.0f, 0.5f) << "back to the walk once played out";
}

TEST_F(Rig, CodeKeepsWhatNoClipAnimatesAndAMissingPartIsReportedOnce) {
  auto controller = std::make_shared<AnimatorController>();
  controller->layers.push_back({"Base", {{"Walk", Motion::Clip(Clip("Walk", 1.0f, true, {
      Curve("Hips/Leg", CurveProperty::Position, {{0.0f, {0.3f, 0.1f, 0}}}),
      Curve("Hips/Tail", CurveProperty::Rotation, {{0.0f, {10, 0, 0}}})}))}}, "", {}});
  auto* animator = body->AddComponent<Animator>();
  animator->SetController(controller);
  world.Frames(3);
  // The clip moves this leg's position but has no rotation curve for it, so the rotation set here
  // has to survive the next three frames while the position stays under the clip's control.
  leg->transform().SetLocalRotation(Euler(0.0f, 45.0f, 0.0f));  // as an aiming robot's code would
  world.Frames(3);
  EXPECT_NEAR(leg->transform().localEulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(leg->transform().localPosition().y, 0.1f, 1e-5f);
  // Six frames have run with the missing part by now; a report made on each frame would be counted
  // six times.
  int reports = 0;
  for (const LogEntry& e : world.log().entries())
    if (e.text.find("moves 'Hips/Tail', which is not there") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

TEST_F(Rig, TheClipPlayerFadesBetweenClipsAndHoldsAOneShotsLastPose) {
  auto* player = body->AddComponent<Animation>();
  player->clips = {Clip("Walk", 1.0f, true, {Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {20, 0, 0}}})}),
                   Clip("Death", 1.0f, false, {Curve("Hips", CurveProperty::Rotation, {{0.0f, {0, 0, 0}}, {1.0f, {90, 0, 0}}})})};
  player->clip = "Walk";
  player->fadeTime = 0.2f;
  // No Play call is needed for the clip named beforehand. It also starts at full weight: 0.05 s is
  // just a quarter of the fade time, yet the leg is already at 20 degrees.
  world.Frames(5);
  EXPECT_NEAR(LegPitch(), 20.0f, 0.5f);
  player->Play("Death");
  world.Seconds(0.1);
  EXPECT_NEAR(LegPitch(), 10.0f, 1.5f) << "halfway out of the walk";
  world.Seconds(1.5);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(PitchOf(hips->transform()), 90.0f, 1.0f) << "lying where the clip ended";
  // The leg's pitch is local, so the hips' turn of 90 degrees does not show in it.
  EXPECT_NEAR(LegPitch(), 0.0f, 0.5f) << "the death leaves the leg at rest";
}

// Far from the camera a model's parts are posed on some frames only, but a new clip is posed
// at once and a one-shot clip ends in its last pose whatever the distance.
TEST_F(Rig, AFarModelIsPosedLessOftenYetStartsAndEndsItsClipsInPose) {
  GameObject* view = world.engine().CreateObject("Main Camera");
  view->SetTag("MainCamera");
  view->AddComponent<Camera>();
  auto* player = body->AddComponent<Animation>();
  // The leg swings on without a pause, so every pose differs from the one before it.
  player->clips = {Clip("Swing", 1.0f, true, {Curve("Hips/Leg", CurveProperty::Rotation, {{0.0f, {0, 0, 0}}, {0.5f, {60, 0, 0}}})}),
                   Clip("Death", 0.3f, false, {Curve("Hips", CurveProperty::Rotation, {{0.0f, {0, 0, 0}}, {1.0f, {90, 0, 0}}})})};
  player->clip = "Swing";
  player->fadeTime = 0.0f;
  // Of eight frames of the swing, those that moved the leg.
  const auto posedOfEight = [&] {
    player->Play("Swing");
    // A new clip's first frame is posed at any distance, so it is let pass before the counting
    // starts.
    world.Frame();
    int posed = 0;
    // Eight frames in a row hold four of every second frame and two of every fourth, wherever the
    // rhythm starts. The swing turns 1.2 degrees a frame here, far above the threshold, so a frame
    // without movement is one that was not posed.
    for (int i = 0; i < 8; ++i) {
      const float before = LegPitch();
      world.Frame();
      posed += std::abs(LegPitch() - before) > 1e-3f ? 1 : 0;
    }
    player->Stop();
    return posed;
  };
  const struct {
    float distance;
    int posedOfEight;
  } cases[] = {{10.0f, 8}, {60.0f, 4}, {200.0f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    view->transform().SetPosition({0.0f, 0.0f, -c.distance});
    EXPECT_EQ(posedOfEight(), c.posedOfEight);
  }
  // At the farthest, a clip's first frame and its end are still posed.
  player->Play("Death");
  world.Frame();
  EXPECT_NEAR(PitchOf(hips->transform()), 90.0f * 0.01f / 0.3f, 0.5f) << "the first frame of the new clip";
  // Longer than the clip's 0.3 s, so the end falls inside this stretch whether or not that frame
  // was due for posing.
  world.Seconds(0.5);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(PitchOf(hips->transform()), 90.0f, 0.5f) << "lying where the clip ended";
  // The camera is still 200 units away, where two frames in eight were posed before this setting
  // changed.
  player->fullRateDistance = 0.0f;
  EXPECT_EQ(posedOfEight(), 8) << "no distance set: every frame";
}

}  // namespace
