/*
 * Checks how queued input events become the state that game code reads through the static `Input`
 * calls. Events wait in the `InputSystem` until the next `Frame` applies them, so the tests queue,
 * step a frame and then read. Readings of a change, such as down, up or movement, last one frame.
 * A press and a release of the same key or finger queued together are spread over successive
 * frames so that neither is lost, while moves and wheel turns within a frame are summed.
 */
#include "platform/input/input.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;

namespace {

class InputTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;
  InputSystem& input = world.engine().System<InputSystem>();

  struct KeyReading {
    bool held, down, up;
    bool operator==(const KeyReading&) const = default;
  };
  static KeyReading Read(KeyCode key) { return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)}; }
};

TEST_F(InputTest, KeyWentDownAndUpReadSoForExactlyOneFrame) {
  input.Queue(InputEvent::Key(KeyCode::Escape, true));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{true, true, false}));
  // A second press without a release between leaves the key held and does not report it as going
  // down again.
  input.Queue(InputEvent::Key(KeyCode::Escape, true));  // the window's key repeat
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{true, false, false}));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{true, false, false}));
  input.Queue(InputEvent::Key(KeyCode::Escape, false));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{false, false, true}));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{false, false, false}));
  EXPECT_EQ(Read(KeyCode::C), (KeyReading{false, false, false}));
}

TEST_F(InputTest, APressAndReleaseBeforeTheSameFrameAreSpreadOverTwoFrames) {
  input.Queue(InputEvent::Key(KeyCode::Space, true));
  input.Queue(InputEvent::Key(KeyCode::Space, false));
  input.Queue(InputEvent::Key(KeyCode::Space, true));  // a second tap keeps its place after the first
  input.Queue(InputEvent::Key(KeyCode::Return, true));  // other keys are not held back
  // One change per key and frame: the first frame takes Space down and Return down, the second
  // Space up, the third the second Space down.
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Space), (KeyReading{true, true, false}));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Space), (KeyReading{false, false, true}));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Space), (KeyReading{true, true, false}));
}

TEST_F(InputTest, AKeyHeldAcrossASceneChangeReadsUpInTheNewSceneUntilPressedAgain) {
  world.engine().scenes().Register("First", [](Engine&) {});
  world.engine().scenes().Register("Second", [](Engine&) {});
  world.engine().scenes().LoadScene("First");
  input.Queue(InputEvent::Key(KeyCode::Escape, true));
  input.Queue(InputEvent::Key(KeyCode::W, true));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{true, true, false}));
  // The load comes between frames with both keys still held. Afterwards they read as up although
  // no release was queued, and GetKeyUp is false too.
  world.engine().scenes().LoadScene("Second");
  world.Frames(3);
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{false, false, false}));
  EXPECT_EQ(Read(KeyCode::W), (KeyReading{false, false, false}));
  input.Queue(InputEvent::Key(KeyCode::Escape, false));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{false, false, false})) << "its release belongs to the first scene";
  input.Queue(InputEvent::Key(KeyCode::Escape, true));
  world.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyReading{true, true, false})) << "a new press acts";
  EXPECT_EQ(Read(KeyCode::W), (KeyReading{false, false, false}));
}

TEST_F(InputTest, MouseButtonsAndPointer) {
  input.Queue(InputEvent::Pointer({100, 50}));
  input.Queue(InputEvent::Mouse(0, true));
  input.Queue(InputEvent::Mouse(7, true));  // no such button: ignored
  world.Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_EQ(Input::mousePosition(), Vec3(100, 50, 0));
  input.Queue(InputEvent::Pointer({130, 10}));
  world.Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  // The axes give a tenth of the pointer's movement in the frame: (130 - 100) x 0.1 = 3 and (10 -
  // 50) x 0.1 = -4.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -4.0f);
  input.Queue(InputEvent::Mouse(0, false));
  world.Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, ScrollWheelAxisLastsOneFrameAndUnknownAxesReadZero) {
  input.Queue(InputEvent::Wheel(1));
  input.Queue(InputEvent::Wheel(2));
  world.Frame();
  // Turns in one frame add up, 1 + 2 = 3; the axis gives a tenth of that and the scroll delta the
  // whole 3.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.3f);
  EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 3));
  world.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse Wheel"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse Wheel"), 0.0f);
  // The unknown axis was read twice but logged once, so a game that reads it in every frame does
  // not flood the log.
  EXPECT_EQ(world.log().Count("Mouse Wheel"), 1);
}

TEST_F(InputTest, TouchesReportPhaseAndMovementSinceTheLastFrame) {
  input.Queue(InputEvent::TouchDown(4, {100, 100}));
  input.Queue(InputEvent::TouchDown(9, {500, 300}));
  world.Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 9);

  // Two moves in one frame: the movement is the sum since the last frame.
  input.Queue(InputEvent::TouchMove(4, {110, 100}));
  input.Queue(InputEvent::TouchMove(4, {130, 90}));
  world.Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Measured from (100, 100) at the last frame to (130, 90), not from the move to (110, 100)
  // between them.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(30, -10));
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(130, 90));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vec2(0));

  world.Frame();  // a finger that stays still has no movement
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0));

  input.Queue(InputEvent::TouchUp(4, {140, 90}));
  world.Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, 0));
  // An ended touch stays listed for the one frame that reports Ended, then drops out, and finger 9
  // moves from index 1 to 0.
  world.Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 9);
  EXPECT_EQ(Input::GetTouch(3).fingerId, 0);  // out of range: an empty touch
}

TEST_F(InputTest, TapsWithinOneFrameAreEachSeenBeganThenEnded) {
  input.Queue(InputEvent::TouchDown(1, {10, 10}));
  input.Queue(InputEvent::TouchUp(1, {10, 10}));
  input.Queue(InputEvent::TouchDown(1, {20, 20}));  // a second tap of the same finger
  input.Queue(InputEvent::TouchUp(1, {20, 20}));
  // Four events of one finger take four frames, with one touch listed in each; a frame without
  // events then leaves none.
  const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Ended};
  for (TouchPhase phase : expected) {
    world.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, phase);
  }
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(20, 20));
  world.Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AppliedEventsOfAFrameCanBeRecorded) {
  input.Queue(InputEvent::Key(KeyCode::A, true));
  input.Queue(InputEvent::Key(KeyCode::A, false));
  world.Frame();
  // The list holds what this frame applied, not what was queued: the release held back behind the
  // press shows up in the next frame's list.
  ASSERT_EQ(input.appliedEvents().size(), 1u);
  EXPECT_EQ(input.appliedEvents()[0].type, InputEvent::Type::KeyDown);
  world.Frame();
  ASSERT_EQ(input.appliedEvents().size(), 1u);
  EXPECT_EQ(input.appliedEvents()[0].type, InputEvent::Type::KeyUp);
}

TEST(KeyNames, EveryKeyHasANameThatReadsBack) {
  // Value 0 is left out of the round trip; the table below has the name `None` read back as no
  // key.
  for (int i = 1; i < kKeyCount; ++i) {
    const auto key = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
  }
  // Names match without regard to case (`escape`, and `c` further down), and some keys have two
  // names: both `7` and `Alpha7` give Alpha7. A bare `Shift` names no single key and is refused.
  const struct {
    const char* name;
    std::optional<KeyCode> key;
  } cases[] = {{"Escape", KeyCode::Escape}, {"escape", KeyCode::Escape}, {"C", KeyCode::C},
               {"space", KeyCode::Space},   {"Return", KeyCode::Return}, {"Enter", KeyCode::Return},
               {"7", KeyCode::Alpha7},      {"Alpha7", KeyCode::Alpha7}, {"LeftShift", KeyCode::LeftShift},
               {"Up", KeyCode::UpArrow},    {"", std::nullopt},          {"None", std::nullopt},
               {"Shift", std::nullopt},     {"F13", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << '"' << c.name << '"';
  EXPECT_EQ(KeyName(KeyCode::Alpha0), "0");
  KeyCode key = KeyCode::None;
  EXPECT_TRUE(KeyFromName("c", key));
  EXPECT_EQ(key, KeyCode::C);
  // A name that is not found leaves the output as it was, so `key` still holds C.
  EXPECT_FALSE(KeyFromName("Hyper", key));
  EXPECT_EQ(key, KeyCode::C);
}

}  // namespace
