/*
 * Drives the interface through a fresh 1280x720 world per test or table row, covering layout,
 * images, toggles, buttons, canvases, sliders, scrolling and focus. Elements are built on the
 * world's canvas, presses and keys are queued as input events, and a frame must run before their
 * effect can be checked. Results are read from screen rectangles, listeners, Raycast() and
 * DrawList(). Screen y grows upwards, and a centred element at position zero has its middle at
 * (640, 360).
 */
#include "tests/platform/ui/ui_fixture.h"

#include "platform/core/transform.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace rg;
using testing_support::UiWorld;

namespace {

// Compares within a thousandth of a pixel, since scales and anchors are multiplied out in floating
// point.
void ExpectRect(const Rect& actual, Vec2 min, Vec2 size) {
  EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
  EXPECT_NEAR(actual.size.x, size.x, 1e-3f);
  EXPECT_NEAR(actual.size.y, size.y, 1e-3f);
}

TEST(UiLayout, AnchorsPivotsAndSizesPlaceElementsOnTheScreen) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
    Vec2 min, size;  // expected screen rectangle on 1280x720
  };
  // The size is the span between the anchors plus sizeDelta, and the pivot is the point of the
  // element that lands on the anchor plus the position. Stretched: 1280 - 40 by 720 - 20 is
  // 1240x700, centred, so it starts at (20, 10). Top right: the pivot corner lands on (1270, 700),
  // so the minimum is (1170, 650).
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {590, 335}, {100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20}, {100, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {1170, 650}, {100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10}, {1240, 700}},
      {"bar along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 5}, {0, 5}, {1280, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld world;
    GameObject* element = world.Element("E", {}, {});
    auto* rect = element->GetComponent<RectTransform>();
    rect->anchorMin = c.anchorMin;
    rect->anchorMax = c.anchorMax;
    rect->pivot = c.pivot;
    rect->sizeDelta = c.sizeDelta;
    rect->SetAnchoredPosition(c.position);
    // The fields above were written directly; the screen rectangle is read only after Layout() has
    // worked it out from them.
    world.ui.Layout();
    ExpectRect(rect->screenRect(), c.min, c.size);
  }
}

TEST(UiLayout, CanvasScalesReferencePixelsToTheScreenAndChildrenFollowParents) {
  UiWorld world;
  world.ui.SetScreenSize({1920, 1080});  // 1.5 times the reference resolution
  GameObject* panel = world.Element("Panel", {100, 0}, {400, 200});
  GameObject* child = world.Element("Child", {0, 50}, {40, 20}, panel);
  world.ui.Layout();
  const auto* rect = child->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(rect->scale().x, 1.5f);
  // Offsets and sizes both grow by 1.5: the panel's centre is 960 + 150, the child's 75 above 540,
  // and 40x20 becomes 60x30, of which half is taken off to reach the corner.
  ExpectRect(rect->screenRect(), {960 + 150 - 30, 540 + 75 - 15}, {60, 30});
  // Scaling an element's Transform scales what it covers, and its children.
  panel->transform().SetLocalScale({2, 2, 1});
  world.ui.Layout();
  // The panel grows about its own pivot, so its centre stays at (1110, 540), while the child's
  // offset doubles from 75 to 150 and its size to 120x60.
  ExpectRect(rect->screenRect(), {960 + 150 - 60, 540 + 150 - 30}, {120, 60});
}

TEST(UiLayout, MovingTheTransformMovesTheElementAndItsAnchoredPosition) {
  UiWorld world;
  GameObject* cross = world.Element("CrossHair", {0, 0}, {32, 32});
  world.ui.Layout();
  // Interface world positions are screen pixels: a projected point places the element there.
  cross->transform().SetPosition({300, 200, 0});
  world.ui.Layout();
  auto* rect = cross->GetComponent<RectTransform>();
  EXPECT_NEAR(rect->screenCenter().x, 300, 1e-3f);
  EXPECT_NEAR(rect->screenCenter().y, 200, 1e-3f);
  // The anchor is the middle of the screen, so x = 300 reads as 340 to the left of it.
  EXPECT_NEAR(rect->anchoredPosition().x, 300 - 640, 1e-3f);
  // A local position of zero is the parent's pivot: the middle of the screen.
  cross->transform().SetLocalPosition({0, 0, 0});
  // No Layout() call comes between the move and this read, so asking for the centre has to take
  // the new position into account.
  EXPECT_EQ(world.CenterOf(*cross), Vec2(640, 360));
  // The anchored position survives a change of screen size; the element keeps to its anchor.
  rect->Place({1, 1}, {-50, -50}, {32, 32});
  world.ui.SetScreenSize({1280 * 2, 720 * 2});
  world.ui.Layout();
  EXPECT_EQ(rect->anchoredPosition(), Vec2(-50, -50));
  // At twice the reference size the margin of 50 becomes 100 and the 32 pixels become 64. That the
  // full 64 come off the corner shows that Place() puts the pivot at the anchor too: with a
  // centred pivot only 32 would.
  ExpectRect(rect->screenRect(), {2560 - 100 - 64, 1440 - 100 - 64}, {64, 64});
}

TEST(UiImage, FillAmountIsAlwaysWithinZeroAndOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN needs a rule of its own: comparisons with it are false, so a plain clamp would let it
  // through. It has to read as empty, while the infinities go to the nearer end.
  const struct {
    float given, shown;
  } cases[] = {{0.35f, 0.35f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {100.0f, 1.0f}, {-inf, 0.0f}, {inf, 1.0f}, {nan, 0.0f}};
  UiWorld world;
  auto* bar = world.Element("Bar", {}, {100, 10})->AddComponent<Image>();
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  for (const auto& c : cases) {
    bar->SetFillAmount(c.given);
    EXPECT_FLOAT_EQ(bar->fillAmount(), c.shown) << "given " << c.given;
  }
}

TEST(UiImage, OverrideSpriteShowsWhileSet) {
  UiWorld world;
  auto* image = world.Element("Btn", {}, {10, 10})->AddComponent<Image>();
  image->sprite = Sprite::Create("normal", 1, 1, {0, 0, 0, 255});
  const auto aim = Sprite::Create("aim", 2, 1, std::vector<uint8_t>(8, 255));
  image->overrideSprite = aim;
  EXPECT_EQ(image->activeSprite(), aim);
  image->SetNativeSize();
  // The native size comes from the sprite being shown, the 2x1 override, and not from the 1x1
  // sprite beneath it.
  EXPECT_EQ(image->GetComponent<RectTransform>()->sizeDelta, Vec2(2, 1));
  image->overrideSprite = nullptr;
  EXPECT_EQ(image->activeSprite()->name(), "normal");
}

TEST(UiToggle, ListenersHearOnlyRealChangesWhetherPressedOrSetFromCode) {
  UiWorld world;
  auto* toggle = world.Control<Toggle>("Sound", {0, 0}, {60, 30});
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  ASSERT_TRUE(toggle->isOn());

  toggle->SetIsOn(true);  // no change
  EXPECT_TRUE(heard.empty());
  toggle->SetIsOn(false);  // from code: heard
  toggle->SetIsOn(false);
  toggle->SetIsOnWithoutNotify(true);  // silent, but the state changes
  EXPECT_TRUE(toggle->isOn());
  world.Click(toggle->gameObject());  // a press flips it
  EXPECT_FALSE(toggle->isOn());
  world.Click(toggle->gameObject());
  // The two false values in a row are right: the first is the SetIsOn(false) above, then the
  // silent call turned the toggle on unheard, and the first click turned it off again. The second
  // click gives the true.
  EXPECT_EQ(heard, (std::vector<bool>{false, false, true}));

  toggle->SetInteractable(false);
  world.Click(toggle->gameObject());
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(heard.size(), 3u);
}

TEST(UiToggle, CheckMarkFollowsTheState) {
  UiWorld world;
  auto* toggle = world.Control<Toggle>("Sound", {0, 0}, {60, 30});
  auto* mark = world.Element("Check", {0, 0}, {20, 20}, &toggle->gameObject())->AddComponent<Image>();
  // The toggle drives the image's enabled flag through this link. The mark's object stays active,
  // so only its drawing follows the state.
  toggle->graphic = mark;
  toggle->SetIsOn(false);
  EXPECT_FALSE(mark->enabled());
  toggle->SetIsOn(true);
  EXPECT_TRUE(mark->enabled());
}

// A button over a second one: who gets the click depends on the rules for the top one.
TEST(UiButton, OnlyAnActiveInteractableUnblockedButtonCanBeClicked) {
  // A row changes one condition on the upper button or its group, then says how many clicks each
  // button should hear. The set-up functions capture nothing, as a plain function pointer
  // requires, and get what they change as arguments.
  struct Case {
    const char* what;
    void (*setUp)(Button& top, GameObject& group);
    int topClicks, belowClicks;
  };
  const Case cases[] = {
      {"active and interactable", [](Button&, GameObject&) {}, 1, 0},
      {"not interactable: refused, and it still covers the one below",
       [](Button& top, GameObject&) { top.SetInteractable(false); }, 0, 0},
      {"inactive: the press reaches the one below",
       [](Button& top, GameObject&) { top.gameObject().SetActive(false); }, 0, 1},
      {"disabled image: nothing of it takes the pointer",
       [](Button& top, GameObject&) { top.GetComponent<Image>()->SetEnabled(false); }, 0, 1},
      {"not a raycast target", [](Button& top, GameObject&) { top.GetComponent<Image>()->raycastTarget = false; }, 0, 1},
      {"group not interactable: refused, still covering",
       [](Button&, GameObject& group) { group.GetComponent<CanvasGroup>()->interactable = false; }, 0, 0},
      {"group blocking nothing: the pointer passes through",
       [](Button&, GameObject& group) {
         // Invisible and not interactable would still cover the button below, as the other rows
         // show; blocksRaycasts is what lets the pointer through.
         auto* g = group.GetComponent<CanvasGroup>();
         g->alpha = 0.0f;
         g->interactable = false;
         g->blocksRaycasts = false;
       },
       0, 1},
      {"group faded out but blocking: alpha alone changes nothing",
       [](Button&, GameObject& group) { group.GetComponent<CanvasGroup>()->alpha = 0.0f; }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld world;
    auto* below = world.Control<Button>("Below", {0, 0}, {200, 100});
    // Created after the lower button, so it and its children lie on top. It has no image of its
    // own, so it takes no press itself and the lower button can be reached when the upper one
    // steps aside.
    GameObject* group = world.Element("Controls", {0, 0}, {400, 200});
    group->AddComponent<CanvasGroup>();
    auto* top = world.Control<Button>("Top", {0, 0}, {100, 50}, group);
    int topClicks = 0, belowClicks = 0;
    top->onClick.AddListener([&] { ++topClicks; });
    below->onClick.AddListener([&] { ++belowClicks; });
    c.setUp(*top, *group);
    // A fixed point where both buttons overlap, so the same press is judged under every rule.
    world.ClickAt({640, 360});
    EXPECT_EQ(topClicks, c.topClicks);
    EXPECT_EQ(belowClicks, c.belowClicks);
  }
}

TEST(UiButton, ListenersRunInOrderAndAPressOnTheLabelBelongsToTheButton) {
  UiWorld world;
  auto* button = world.Control<Button>("Play", {0, 0}, {200, 80});
  GameObject* label = world.Element("Text", {0, 0}, {180, 60}, &button->gameObject());
  label->AddComponent<Text>()->SetText("Play");
  std::vector<int> calls;
  button->onClick.AddListener([&] { calls.push_back(1); });
  button->onClick.AddListener([&] { calls.push_back(2); });
  // The text itself is what the pointer hits, so the click below has to find its way up to the
  // button that holds the label.
  ASSERT_EQ(world.ui.Raycast({640, 360}), label);
  world.Click(*label);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(UiButton, EveryEnabledClickHandlerOfThePressedControlHearsTheClickInOrder) {
  UiWorld world;
  auto* button = world.Control<Button>("View", {0, 0}, {200, 80});
  GameObject& control = button->gameObject();
  // The order in which the components are added is the order in which they hear the click: button,
  // toggle, then the disabled button, which is passed over.
  auto* toggle = control.AddComponent<Toggle>();
  auto* off = control.AddComponent<Button>();
  off->SetEnabled(false);
  GameObject* label = world.Element("Text", {0, 0}, {180, 60}, &control);
  label->AddComponent<Text>()->SetText("View");
  std::vector<std::string> calls;
  button->onClick.AddListener([&] { calls.push_back("button"); });
  toggle->onValueChanged.AddListener([&](bool on) { calls.push_back(on ? "on" : "off"); });
  off->onClick.AddListener([&] { calls.push_back("disabled"); });
  world.Click(*label);
  world.Click(control);
  // The toggle starts on, so the first click gives "off" and the second "on", each after the
  // button's own call.
  EXPECT_EQ(calls, (std::vector<std::string>{"button", "off", "button", "on"}));
}

TEST(UiButton, AClickNeedsPressAndReleaseOverTheSameButton) {
  UiWorld world;
  auto* left = world.Control<Button>("Left", {-200, 0}, {100, 100});
  auto* right = world.Control<Button>("Right", {200, 0}, {100, 100});
  int clicks = 0;
  left->onClick.AddListener([&] { ++clicks; });
  right->onClick.AddListener([&] { ++clicks; });
  world.input.Queue(InputEvent::Pointer({440, 360}));
  world.input.Queue(InputEvent::Mouse(0, true));
  // This frame takes the press while the pointer is still over the left button, at 640 - 200 =
  // 440. The release is queued only afterwards, over the right one at 840, so neither button has
  // both halves of a click.
  world.Frame();
  world.input.Queue(InputEvent::Pointer({840, 360}));
  world.input.Queue(InputEvent::Mouse(0, false));
  world.Frames(2);
  EXPECT_EQ(clicks, 0);
  // A click while the game is frozen (time scale 0) still works: the result panels need it.
  Time::SetTimeScale(0.0f);
  world.Click(right->gameObject());
  EXPECT_EQ(clicks, 1);
}

TEST(UiCanvas, HigherSortingOrderLiesOnTop) {
  UiWorld world;
  GameObject* front = world.engine().CreateObject("Front");
  front->AddComponent<RectTransform>();
  front->AddComponent<Canvas>()->sortingOrder = 5;
  auto* frontButton = world.Control<Button>("A", {0, 0}, {100, 100}, front);
  auto* backButton = world.Control<Button>("B", {0, 0}, {100, 100});  // created later, lower order
  // B was created later and would win by creation order within one canvas; the canvas order of 5
  // outweighs that.
  EXPECT_EQ(world.ui.Raycast({640, 360}), &frontButton->gameObject());
  // The drawing list agrees: the topmost is drawn last.
  EXPECT_EQ(world.ui.DrawList().back().graphic.Get(), frontButton->GetComponent<Image>());
  front->GetComponent<Canvas>()->sortingOrder = -1;
  // The new order counts at the next question, with no Layout() call in between.
  EXPECT_EQ(world.ui.Raycast({640, 360}), &backButton->gameObject());
}

TEST(UiCanvas, DrawListCarriesGroupAlphaAndDimsControlsThatTakeNoInput) {
  UiWorld world;
  GameObject* group = world.Element("Group", {0, 0}, {400, 400});
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* button = world.Control<Button>("B", {0, 0}, {100, 100}, group);
  button->targetGraphic = button->GetComponent<Image>();
  const auto& items = world.ui.DrawList();
  // The canvas and the group have no graphic, so the button's image is the only item.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  button->SetInteractable(false);
  // The dimming multiplies with the group's alpha: 0.5 x 0.5 = 0.25.
  EXPECT_FLOAT_EQ(world.ui.DrawList()[0].color.a, 0.25f);
  group->SetActive(false);
  EXPECT_TRUE(world.ui.DrawList().empty());
  // An inactive element is still laid out, so a press can be aimed where it would be.
  EXPECT_EQ(world.CenterOf(button->gameObject()), Vec2(640, 360));
}

TEST(UiSlider, ValueStaysWithinItsRange) {
  UiWorld world;
  auto* slider = world.Control<Slider>("Health", {0, 0}, {200, 20});
  slider->minValue = 0;
  slider->maxValue = 100;
  std::vector<float> heard;
  slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  slider->SetValue(100);
  slider->SetValue(slider->value() - 10);
  slider->SetValue(-30);
  slider->SetValue(-40);  // already at the minimum: no change
  // Listeners hear the limited value: -30 arrives as 0, and -40 is limited to the same 0, so it
  // counts as no change.
  EXPECT_EQ(heard, (std::vector<float>{100, 90, 0}));
  slider->SetValue(75);
  slider->maxValue = 50;  // a narrower range limits the value read
  // maxValue is a plain field and writing it tells no one; the limit is applied when the value is
  // read, so 75 reads as 50.
  EXPECT_EQ(slider->value(), 50);
  // Pressing a quarter of the way along sets a quarter of the range.
  slider->maxValue = 100;
  // The slider is 200 wide and centred, so its left edge is at 540; 50 of 200 pixels is a quarter,
  // or 25 of 100.
  world.ClickAt({540 + 50, 360});
  EXPECT_NEAR(slider->value(), 25, 1e-3f);
}

// Adds up the scroll steps that reach its element, so a test can tell those from the steps made
// elsewhere.
class ZoomProbe final : public Component, public ScrollHandler {
  RG_COMPONENT(ZoomProbe, Component)
  float total = 0.0f;
  void OnScroll(const PointerEventData& event) override { total += event.scrollDelta.y; }
};
RG_REGISTER(ZoomProbe)

TEST(UiScroll, ScrollGoesToTheElementUnderThePointer) {
  UiWorld world;
  auto* map = world.Control<ZoomProbe>("Map", {-200, 0}, {200, 200});
  world.input.Queue(InputEvent::Pointer({440, 360}));
  world.input.Queue(InputEvent::Wheel(2));
  world.input.Queue(InputEvent::Pointer({900, 360}));  // off the map
  world.input.Queue(InputEvent::Wheel(5));
  // One frame takes all four events. Each wheel step must go by where the pointer was at its place
  // in the queue: judged by the last position alone, the map would hear nothing.
  world.Frame();
  EXPECT_EQ(map->total, 2.0f);
  // Seven steps, 2 over the map and 5 off it, at 0.1 a step.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.7f);  // the axis hears every step
}

class DragProbe final : public Component, public DragHandler {
  RG_COMPONENT(DragProbe, Component)
  int drags = 0;
  void OnDrag(const PointerEventData&) override { ++drags; }
};
RG_REGISTER(DragProbe)

TEST(UiButton, APressThatDragsWhatLiesUnderTheButtonIsNoClick) {
  // The button lies on a map that takes drags; `moveBy` pixels between press and release.
  const struct {
    float moveBy;
    bool mapTakesDrags;
    int clicks;
  } cases[] = {
      {0.0f, true, 1},    // a still press
      {6.0f, true, 1},    // a trembling finger is still a press
      {40.0f, true, 0},   // the map's drag took it
      {40.0f, false, 1},  // nothing else drags: released over the button, it clicks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moveBy);
    UiWorld world;
    // The map has no image, so the pointer never hits it directly; drags reach it as the parent of
    // the button that was pressed.
    GameObject* map = world.Element("Map", {0, 0}, {1280, 720});
    if (c.mapTakesDrags) map->AddComponent<DragProbe>();
    // It spans x from 540 to 740, so even the move of 40 ends at 680, still over it. A lost click
    // is therefore the drag's doing and not a release elsewhere.
    auto* button = world.Control<Button>("Level", {0, 0}, {200, 200}, map);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    world.input.Queue(InputEvent::Pointer({640, 360}));
    world.input.Queue(InputEvent::Mouse(0, true));
    world.Frame();
    world.input.Queue(InputEvent::Pointer({640 + c.moveBy, 360}));
    world.Frame();
    world.input.Queue(InputEvent::Mouse(0, false));
    world.Frames(2);
    EXPECT_EQ(clicks, c.clicks);
    // This includes the 6 pixel move: the map already hears small drags, yet they do not cost the
    // button its click. Only the longer move does both.
    if (c.mapTakesDrags && c.moveBy > 0.0f) {
      EXPECT_GT(map->GetComponent<DragProbe>()->drags, 0);
    }
  }
}

}  // namespace

// A pad's first move lands where the screen says the focus starts, when that control can be
// pressed; otherwise on the control nearest the middle. Later moves go the way pressed.
TEST(UiFocus, TheFirstMoveTakesTheControlThatStartsTheFocusWhenItCanBePressed) {
  struct Case {
    const char* what;
    bool marked, markedOpen;
    const char* first;
  };
  const Case cases[] = {
      {"nothing marked: the one nearest the middle", false, true, "Middle"},
      {"a far control marked: it, not the nearest", true, true, "Corner"},
      {"the marked control locked: the nearest again", true, false, "Middle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld world;
    // Middle is 40 from the screen's centre, Below 200 and Corner about 559, so Corner can come
    // first only through its mark.
    world.Control<Button>("Middle", {0, 40}, {100, 50});
    auto* corner = world.Control<Button>("Corner", {-500, 250}, {100, 50});
    world.Control<Button>("Below", {0, -200}, {100, 50});
    corner->startsFocus = c.marked;
    corner->SetInteractable(c.markedOpen);
    // Press and release each get a frame, so that two taps count as two separate moves and not as
    // one held key.
    const auto tap = [&](KeyCode key) {
      world.input.Queue(InputEvent::Key(key, true));
      world.Frames(1);
      world.input.Queue(InputEvent::Key(key, false));
      world.Frames(1);
    };
    // This first move only gives the focus a place; its direction does not choose the control.
    tap(KeyCode::GamepadDpadUp);
    ASSERT_NE(world.ui.focused(), nullptr);
    EXPECT_EQ(world.ui.focused()->name(), c.first);
    tap(KeyCode::GamepadDpadDown);
    ASSERT_NE(world.ui.focused(), nullptr);
    // From the corner both others lie further down, and Middle is the closer one. The comparison
    // goes through std::string so that it compares text and not pointers.
    EXPECT_EQ(world.ui.focused()->name(), c.first == std::string("Corner") ? "Middle" : "Below");
  }
}

// A held control is drawn darker until the pointer lets it go, or drags what lies under it.
TEST(UiButton, AHeldButtonIsDrawnPressedUntilReleasedOrDraggedAway) {
  UiWorld world;
  GameObject* map = world.Element("Map", {0, 0}, {1280, 720});
  map->AddComponent<DragProbe>();
  auto* button = world.Control<Button>("B", {0, 0}, {100, 100}, map);
  // The button's image is the only graphic here, so the last item drawn is the button; the final
  // check of the test confirms it.
  const auto red = [&] { return world.ui.DrawList().back().color.r; };
  const float rest = red();
  const auto press = [&](Vec2 at) {
    world.input.Queue(InputEvent::Pointer(at));
    world.input.Queue(InputEvent::Mouse(0, true));
    world.Frame();
  };
  const auto release = [&] {
    world.input.Queue(InputEvent::Mouse(0, false));
    world.Frame();
  };
  press({640, 360});
  EXPECT_LT(red(), rest * 0.8f) << "held";
  release();
  EXPECT_FLOAT_EQ(red(), rest);
  press({640, 360});
  // The button ends at x = 690, so the pointer has left it while the mouse button is still down.
  // The normal colour has to return now, before the release.
  world.input.Queue(InputEvent::Pointer({760, 360}));  // the map pans: the press is no click
  world.Frame();
  EXPECT_FLOAT_EQ(red(), rest) << "dragged away";
  release();
  EXPECT_EQ(button->GetComponent<Image>(), world.ui.DrawList().back().graphic.Get());
}
