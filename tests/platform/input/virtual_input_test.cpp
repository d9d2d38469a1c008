/*
 * Checks the named buttons and axes the game reads through VirtualInput, and each source that
 * feeds them: calls from code, keyboard and mouse, and the on-screen widgets. UiWorld supplies a
 * canvas with controls placed on it and an input queue. Tests queue events at screen positions,
 * step a frame and read the result by name. Several sources can act on the same name, so the tests
 * also cover how they combine and who takes a press that lands on a control.
 */
#include "platform/input/virtual_input.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace rg;
using testing_support::UiWorld;

namespace {

// Held, down and up together, so that one comparison covers the whole state of a button in a
// frame.
struct ButtonReading {
  bool held, down, up;
  bool operator==(const ButtonReading&) const = default;
};
ButtonReading Read(const char* name) {
  return {VirtualInput::GetButton(name), VirtualInput::GetButtonDown(name), VirtualInput::GetButtonUp(name)};
}

TEST(VirtualInput, PressFromCodeIsDownForExactlyOneFrameAndHeldUntilReleased) {
  UiWorld world;
  VirtualInput::PressButton("Jump");
  EXPECT_FALSE(VirtualInput::GetButton("Jump"));  // applied at the next input phase
  world.Frame();
  EXPECT_EQ(Read("Jump"), (ButtonReading{true, true, false}));
  world.Frame();
  EXPECT_EQ(Read("Jump"), (ButtonReading{true, false, false}));
  VirtualInput::ReleaseButton("Jump");
  world.Frame();
  EXPECT_EQ(Read("Jump"), (ButtonReading{false, false, true}));
  world.Frame();
  EXPECT_EQ(Read("Jump"), (ButtonReading{false, false, false}));

  // Pressed and released before one frame: down in that frame, up in the next.
  VirtualInput::PressButton("FireBullets");
  // Both calls come before a frame, yet the press is not cancelled: the release waits for the
  // following frame, so even the shortest press is seen.
  VirtualInput::ReleaseButton("FireBullets");
  world.Frame();
  EXPECT_EQ(Read("FireBullets"), (ButtonReading{true, true, false}));
  world.Frame();
  EXPECT_EQ(Read("FireBullets"), (ButtonReading{false, false, true}));
  // A name nobody has pressed reads as released and is no error.
  EXPECT_EQ(Read("NoSuchButton"), (ButtonReading{false, false, false}));
}

TEST(VirtualInput, AxesFromCodeAndFromTheKeyboardCombineWithinFullDeflection) {
  UiWorld world;
  VirtualInput::SetAxis("Horizontal", 0.5f);
  world.Frame();
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.5f);
  EXPECT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
  world.input.Queue(InputEvent::Key(KeyCode::D, true));
  world.input.Queue(InputEvent::Key(KeyCode::S, true));
  world.Frame();
  // The 0.5 set from code still stands and D adds 1; the sum of 1.5 is limited to 1.
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), -1.0f);
  world.input.Queue(InputEvent::Key(KeyCode::D, false));
  world.input.Queue(InputEvent::Key(KeyCode::LeftArrow, true));
  world.Frame();
  // The left arrow pulls by -1 against the 0.5 from code, and D no longer counts.
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), -0.5f);
}

TEST(VirtualInput, DesktopKeysAndAFreeLeftPressFeedTheGamesButtons) {
  UiWorld world;
  // Placed well away from (100, 100), where the free press lands below.
  auto* pause = world.Control<Button>("Pause", {500, 300}, {100, 100});
  world.input.Queue(InputEvent::Key(KeyCode::Space, true));
  world.Frame();
  EXPECT_EQ(Read("Jump"), (ButtonReading{true, true, false}));
  world.input.Queue(InputEvent::Key(KeyCode::F, true));
  world.Frame();
  EXPECT_EQ(Read("Jump"), (ButtonReading{true, false, false}));
  EXPECT_EQ(Read("FireBullets"), (ButtonReading{true, true, false}));
  // Let go first, so the mouse press that follows is the only thing holding the button.
  world.input.Queue(InputEvent::Key(KeyCode::F, false));
  world.Frame();
  EXPECT_FALSE(VirtualInput::GetButton("FireBullets"));

  // A left press on open ground fires; one on the pause button only presses the button.
  world.input.Queue(InputEvent::Pointer({100, 100}));
  world.input.Queue(InputEvent::Mouse(0, true));
  world.Frame();
  EXPECT_EQ(Read("FireBullets"), (ButtonReading{true, true, false}));
  world.input.Queue(InputEvent::Mouse(0, false));
  world.Frame();
  EXPECT_FALSE(VirtualInput::GetButton("FireBullets"));
  int pauses = 0;
  // Added just before the press on the control, and the click counts once that press is released
  // over it.
  pause->onClick.AddListener([&] { ++pauses; });
  world.input.Queue(InputEvent::Pointer(world.CenterOf(pause->gameObject())));
  world.input.Queue(InputEvent::Mouse(0, true));
  world.Frame();
  EXPECT_FALSE(VirtualInput::GetButton("FireBullets"));
  world.input.Queue(InputEvent::Mouse(0, false));
  world.Frame();
  EXPECT_EQ(pauses, 1);
}

TEST(VirtualButtonWidget, ATouchHoldsTheButtonFromTheFrameItWentDownUntilReleased) {
  UiWorld world;
  // No buttonName is set, so this relies on the widget feeding FireBullets by default; the control
  // group test sets another name.
  auto* fire = world.Control<VirtualButton>("FireBtn", {400, -200}, {120, 120});
  const Vec2 at = world.CenterOf(fire->gameObject());
  world.input.Queue(InputEvent::TouchDown(0, at));
  world.Frame();
  EXPECT_EQ(Read("FireBullets"), (ButtonReading{true, true, false}));
  world.Frame();
  EXPECT_EQ(Read("FireBullets"), (ButtonReading{true, false, false}));

  // Hidden while held (the aim mode ends): it stays held until the finger lets go.
  fire->gameObject().SetActive(false);
  world.Frame();
  EXPECT_TRUE(VirtualInput::GetButton("FireBullets"));
  world.input.Queue(InputEvent::TouchUp(0, at));
  world.Frame();
  EXPECT_EQ(Read("FireBullets"), (ButtonReading{false, false, true}));

  // Hidden, it takes no new press.
  world.input.Queue(InputEvent::TouchDown(1, at));
  world.Frame();
  EXPECT_FALSE(VirtualInput::GetButton("FireBullets"));
  world.input.Queue(InputEvent::TouchUp(1, at));
  // Lets the release of finger 1 go through, so the next part starts with no finger down.
  world.Frame();

  // Destroyed while held (the scene is left): the button is let go.
  fire->gameObject().SetActive(true);
  world.input.Queue(InputEvent::TouchDown(2, at));
  world.Frame();
  // Without a held button here, the check after the destruction would pass for no reason.
  ASSERT_TRUE(VirtualInput::GetButton("FireBullets"));
  // Unlike hiding, which keeps the hold until the finger lifts, destroying the widget must end it:
  // no widget is left to see the release.
  world.engine().DestroyImmediate(&fire->gameObject());
  world.Frame();
  EXPECT_FALSE(VirtualInput::GetButton("FireBullets"));
}

TEST(VirtualButtonWidget, AControlGroupTurnedOffTakesNoPress) {
  UiWorld world;
  GameObject* controls = world.Element("CarControls", {0, 0}, {600, 600});
  auto* group = controls->AddComponent<CanvasGroup>();
  auto* jump = world.Control<VirtualButton>("JumpBtn", {0, 0}, {100, 100}, controls);
  jump->buttonName = "Jump";
  // The three settings are switched together, as a game would hide a set of controls, so the test
  // does not tell which of them stops the press.
  group->alpha = 0.0f;
  group->interactable = false;
  group->blocksRaycasts = false;
  // The middle of the canvas, where a control at offset (0, 0) lies. The position is written out,
  // so it depends on the size of the test screen.
  world.input.Queue(InputEvent::TouchDown(0, {640, 360}));
  world.Frame();
  EXPECT_FALSE(VirtualInput::GetButton("Jump"));
  // Lifted before the group is turned on, so the last check sees a new press and not the old
  // finger.
  world.input.Queue(InputEvent::TouchUp(0, {640, 360}));
  world.Frame();
  group->alpha = 1.0f;
  group->interactable = true;
  group->blocksRaycasts = true;
  world.input.Queue(InputEvent::TouchDown(0, {640, 360}));
  world.Frame();
  EXPECT_TRUE(VirtualInput::GetButtonDown("Jump"));
}

TEST(VirtualJoystickWidget, OffsetFromTheCentreGivesBothAxesUpToFullDeflection) {
  UiWorld world;
  auto* stick = world.Control<VirtualJoystick>("Joystick", {-400, -200}, {200, 200});
  GameObject* knob = world.Element("Handle", {0, 0}, {60, 60}, &stick->gameObject());
  stick->handle = knob->GetComponent<RectTransform>();
  // The finger's distance from the centre, in pixels, that counts as full deflection: 25 of 50
  // gives 0.5.
  stick->movementRange = 50.0f;
  const Vec2 centre = world.CenterOf(stick->gameObject());

  world.input.Queue(InputEvent::TouchDown(3, centre + Vec2(25, 0)));
  world.Frame();
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
  // Dragged far out along a diagonal: the value stays on the unit circle.
  world.input.Queue(InputEvent::TouchMove(3, centre + Vec2(-300, 300)));
  world.Frame();
  // The drag of (-300, 300) is cut to a length of 50, which leaves (-35.355, 35.355). Divided by
  // the range that is -0.7071 and 0.7071, so a diagonal is no stronger than a straight push.
  EXPECT_NEAR(VirtualInput::GetAxis("Horizontal"), -0.7071f, 1e-3f);
  EXPECT_NEAR(VirtualInput::GetAxis("Vertical"), 0.7071f, 1e-3f);
  // The knob is drawn at the limited offset and not under the finger.
  EXPECT_NEAR(knob->GetComponent<RectTransform>()->anchoredPosition().x, -35.355f, 1e-2f);
  world.input.Queue(InputEvent::TouchUp(3, centre + Vec2(-300, 300)));
  world.Frame();
  EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
  // On release the knob returns to the centre along with both axes; a stick left off zero would
  // keep steering.
  EXPECT_EQ(knob->GetComponent<RectTransform>()->anchoredPosition(), Vec2(0));
}

TEST(TouchDragAreaWidget, EachFramesDragMovesTheLookAxesForThatFrameOnly) {
  UiWorld world;
  // Covers the whole screen, so each position used below falls inside it.
  auto* area = world.Control<TouchDragArea>("TouchPannal", {0, 0}, {1280, 720});
  area->GetComponent<Image>()->SetColor(Colors::clear);  // invisible, still takes the pointer
  world.input.Queue(InputEvent::TouchDown(0, {600, 300}));
  world.Frame();
  // Touching down sets the starting point and is no movement in itself.
  EXPECT_EQ(VirtualInput::GetAxis("Mouse X"), 0.0f);
  world.input.Queue(InputEvent::TouchMove(0, {620, 300}));
  world.input.Queue(InputEvent::TouchMove(0, {650, 290}));
  world.Frame();
  // The two moves add up to (50, -10) since the last frame, and the axes give a tenth of that: 5
  // and -1.
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Mouse X"), 5.0f);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Mouse Y"), -1.0f);
  world.Frame();
  // The finger is still down but did not move, so the axis drops to zero and does not keep its
  // last value.
  EXPECT_EQ(VirtualInput::GetAxis("Mouse X"), 0.0f);
  // The mouse drags it as well, on the desktop.
  world.input.Queue(InputEvent::TouchUp(0, {650, 290}));
  world.input.Queue(InputEvent::Pointer({100, 100}));
  world.input.Queue(InputEvent::Mouse(0, true));
  world.Frame();
  world.input.Queue(InputEvent::Pointer({90, 100}));
  world.Frame();
  // Ten pixels to the left with the button held, at the same tenth per pixel.
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Mouse X"), -1.0f);
}

TEST(AimToggleButtonWidget, EachPressFlipsIsInUseAndTellsItsListeners) {
  UiWorld world;
  auto* aim = world.Control<AimToggleButton>("AimBtn", {0, 0}, {80, 80});
  std::vector<bool> heard;
  aim->onPressed.AddListener([&](bool inUse) { heard.push_back(inUse); });
  world.Click(aim->gameObject());
  EXPECT_TRUE(aim->isInUse);
  aim->isInUse = false;  // the camera toggle sets the flag itself
  world.Click(aim->gameObject());
  world.Click(aim->gameObject());
  // Three clicks, three calls. Clearing the flag directly tells nobody, and the second click
  // starts from that cleared flag, which is why true is heard twice in a row.
  EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));
}

}  // namespace
