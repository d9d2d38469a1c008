// The wall-climber's web-zip: which walls it takes, the glide and the cling, the one-way rule,
// and the release.
#include "game/characters/spider_man_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

namespace {

// The tolerance is a strict limit on the distance between the points, not on each axis.
bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) { return glm::length(a - b) < tolerance; }

// A climber at the origin facing +z, its camera rig behind and above it looking the same way.
struct Climb : TestWorld {
  Climb() {
    Physics::SetGravity(Vec3(0.0f, -9.81f, 0.0f));
    Engine& e = engine();
    Engine::BuildScope scope(e);
    body = e.CreateObject("PlayerBody5");
    rigidbody = body->AddComponent<Rigidbody>();
    rigidbody->SetMass(80.0f);
    rigidbody->SetUseGravity(false);  // hovering, so that only the zip moves it
    auto* capsule = body->AddComponent<CapsuleCollider>();
    // With its centre at height 1 the capsule stands on the origin and reaches up to 2. A camera
    // at height 4 looks over it, one at height 1 looks into its back.
    capsule->SetHeight(2.0f);
    capsule->SetCenter({0.0f, 1.0f, 0.0f});
    animator = body->AddComponent<Animator>();
    e.CreateObject("Probe", &body->transform())->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    camera = e.CreateObject("CameraRig");
    camera->transform().SetPosition({0.0f, 4.0f, -5.0f});
    spider = body->AddComponent<SpiderManController>();
    spider->mainCam = camera;
    spider->radius = 0.3f;
    // The probe's reach. It decides whether the climber finds the wall in front of it and turns
    // onto it, and it is the value a release should bring back.
    spider->frwDistance = 3.0f;
  }
  // A wall across the way whose near face stands `distance` ahead of the camera.
  GameObject* Wall(float distance, const char* tag = "Building", int layer = SpiderManController::kWallLayer) {
    GameObject* wall = engine().CreateObject("Wall");
    wall->SetTag(tag);
    wall->SetLayer(layer);
    // The box is 4 deep, so its centre lies 2 behind the near face. A distance of 30 from the
    // camera at z -5 puts the face at 25 and the centre at 27.
    wall->transform().SetPosition({0.0f, 0.0f, -5.0f + distance + 2.0f});
    wall->AddComponent<BoxCollider>()->SetSize({40.0f, 60.0f, 4.0f});
    return wall;
  }
  Vec3 Up() const { return body->transform().up(); }

  GameObject* body;
  Rigidbody* rigidbody;
  Animator* animator;
  GameObject* camera;
  SpiderManController* spider;
};

TEST(WebZip, OnlyABuildingWithinRangeFirstOnTheWebsWayIsTaken) {
  struct Case {
    const char* what;
    float distance;
    const char* tag;
    float cameraHeight;
    bool taken;
  };
  // The cases change one thing at a time: 99 and 150 enclose the range limit, then comes the tag,
  // then the camera height that puts the climber's capsule in the way.
  for (const Case& c : {Case{"a building 50 ahead", 50.0f, "Building", 4.0f, true},
                        Case{"a building just in range", 99.0f, "Building", 4.0f, true},
                        Case{"a building 150 ahead", 150.0f, "Building", 4.0f, false},
                        Case{"a wall that is no building", 50.0f, "Untagged", 4.0f, false},
                        Case{"the climber's own body first", 50.0f, "Building", 1.0f, false}}) {
    SCOPED_TRACE(c.what);
    Climb w;
    w.Wall(c.distance, c.tag);
    w.camera->transform().SetPosition({0.0f, c.cameraHeight, -5.0f});
    w.Frame();
    w.spider->forward();
    EXPECT_EQ(w.spider->canStickAgain, c.taken);
    EXPECT_EQ(w.spider->stop, c.taken);
    // The target is the point where the view meets the wall, at camera height: for a distance of
    // 50 that is (0, 4, 45).
    if (c.taken) EXPECT_TRUE(Near(w.spider->newposition, {0.0f, c.cameraHeight, -5.0f + c.distance}, 0.01f));
    else EXPECT_TRUE(Near(w.body->transform().position(), Vec3(0.0f)));
  }
}

TEST(WebZip, GlidesToTheWallAndClingsWithItsUpAlongTheWallsNormal) {
  Climb w;
  w.Wall(30.0f);
  w.rigidbody->SetUseGravity(true);  // it falls until the cling switches gravity off
  w.Frame();
  w.spider->forward();
  w.Frames(5);
  const float early = w.body->transform().position().z;
  // The way is 25 long. At a tenth of the rest per step, one step gives 2.5, two give 4.75 and
  // five about 10.2, so the bounds accept two to eight steps.
  EXPECT_GT(early, 3.0f) << "a tenth of the remaining way per step";
  EXPECT_LT(early, 15.0f);
  w.Seconds(2.4);
  EXPECT_TRUE(w.spider->stickToWall);
  EXPECT_FALSE(w.spider->canStickAgain);
  EXPECT_TRUE(w.animator->GetBool("WallRun"));
  EXPECT_FALSE(w.rigidbody->useGravity());
  EXPECT_TRUE(Near(w.Up(), {0.0f, 0.0f, -1.0f}, 0.01f)) << "up is the wall's normal";
  const Vec3 stuck = w.body->transform().position();
  // The wall's face is at 25 and the probe reaches 3 ahead, so a climber that has found the wall
  // must have come past 22.
  EXPECT_GT(stuck.z, 22.0f);
  w.Seconds(3.0);  // the sequences still running end; nothing moves it, not even its fall before the cling
  EXPECT_TRUE(Near(w.body->transform().position(), stuck, 0.05f));
}

TEST(WebZip, AProbeThatNeverMeetsTheWallStillEndsStuckButUnturned) {
  Climb w;
  w.Wall(30.0f);
  // With no reach the probe finds nothing. The glide still ends in the clinging state with its
  // animation, but there is no wall normal to turn to, so up stays up.
  w.spider->frwDistance = 0.0f;
  w.Frame();
  w.spider->forward();
  w.Seconds(2.4);
  EXPECT_TRUE(w.spider->stickToWall);
  EXPECT_TRUE(w.animator->GetBool("WallRun"));
  EXPECT_TRUE(Near(w.Up(), Vectors::up));
}

TEST(WebZip, OneZipPerLevelAndNoneWhileGliding) {
  Climb w;
  GameObject* wall = w.Wall(30.0f);
  w.Frame();
  w.spider->forward();
  const Vec3 target = w.spider->newposition;
  // Its face would now be at z 8, so an accepted second zip would show as a changed target.
  wall->transform().SetPosition({0.0f, 0.0f, 10.0f});  // a nearer wall in view
  w.Frame();
  w.spider->forward();
  EXPECT_TRUE(Near(w.spider->newposition, target)) << "refused while gliding";
  w.Seconds(2.4);
  w.spider->SendMessage("ResetGroundData");
  // Gives the release time to finish, so the refusal that follows comes from the one-zip rule and
  // not from a release still running.
  w.Seconds(1.0);
  w.spider->forward();
  EXPECT_FALSE(w.spider->canStickAgain) << "spent: refused for the rest of the level";
  EXPECT_TRUE(Near(w.spider->newposition, target));
}

TEST(WebZip, ReleaseStandsTheClimberUprightAndRestsTheProbe) {
  Climb w;
  w.Wall(30.0f);
  w.Frame();
  w.spider->forward();
  w.Seconds(2.4);
  // Without a cling first, the checks of the release would pass on a climber that never left the
  // ground.
  ASSERT_TRUE(w.spider->stickToWall);
  const float heading = w.body->transform().forward().x;
  w.body->SendMessage("ResetGroundData");
  EXPECT_TRUE(Near(w.Up(), Vectors::up));
  EXPECT_NEAR(w.body->transform().forward().x, heading, 0.01f);
  EXPECT_FALSE(w.animator->GetBool("WallRun"));
  EXPECT_FALSE(w.spider->stickToWall);
  EXPECT_FALSE(w.rigidbody->isKinematic());
  EXPECT_FALSE(w.rigidbody->useGravity()) << "the release leaves gravity off";
  // The reach is zero right after the release and returns within 0.6 s. Code that reads it in
  // between does not see the configured value.
  EXPECT_EQ(w.spider->frwDistance, 0.0f);
  w.Seconds(0.6);
  EXPECT_EQ(w.spider->frwDistance, 3.0f);
}

TEST(WebZip, APausedGameFreezesTheGlideAndTheCling) {
  Climb w;
  w.Wall(30.0f);
  w.Frame();
  w.spider->forward();
  w.Frames(3);
  Time::SetTimeScale(0.0f);
  const Vec3 at = w.body->transform().position();
  // Longer than the 2.4 s a zip needs to cling, so a glide that ran on real time would be stuck to
  // the wall by now.
  w.Seconds(5.0);
  EXPECT_TRUE(Near(w.body->transform().position(), at));
  EXPECT_FALSE(w.spider->stickToWall);
  // The time scale is global: the rest of the zip needs it back at 1, and so do tests that run
  // later.
  Time::SetTimeScale(1.0f);
  w.Seconds(2.4);
  EXPECT_TRUE(w.spider->stickToWall);
}

}  // namespace
