// The dump's view of the interface (rectangles in pixels of a 1280 x 720 screen, top-left
// origin; the drawing order) and the layout check that the end-to-end tests run on every dump.
#include "app/dump.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"
#include "tests/support/screen_survey.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace rg;

namespace {

// A world with one canvas, on which each case builds its own small screen. The constructor sets
// root to the canvas transform, so an element named A placed directly under it has the dump path
// /Canvas/A.
struct Screen : testing_support::TestWorld {
  Screen() {
    GameObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    root = &canvas->transform();
  }
  // An element placed by its top-left corner in pixels of the reference screen.
  GameObject* Element(const std::string& name, Transform& parent, float x, float y, float w, float h) {
    GameObject* object = engine().CreateObject(name, &parent);
    // The anchor is the parent's top-left corner and y runs upwards there, so a distance down the
    // screen goes in negated: y = 50 becomes -50. With the pivot at the same corner, x and y
    // locate the element's corner and not its middle.
    object->AddComponent<RectTransform>()->Place({0.0f, 1.0f}, {x, -y}, {w, h});
    object->GetComponent<RectTransform>()->pivot = {0.0f, 1.0f};
    object->AddComponent<Image>();
    return object;
  }
  GameObject* Control(const std::string& name, float x, float y, float w, float h) {
    GameObject* object = Element(name, *root, x, y, w, h);
    object->AddComponent<Button>();
    return object;
  }
  GameObject* Label(const std::string& name, Transform& parent, float x, float y, float w, float h) {
    GameObject* object = Element(name, parent, x, y, w, h);
    // The label is still drawn and can hide what lies beneath it, but the pointer passes through
    // it.
    object->GetComponent<Image>()->raycastTarget = false;
    return object;
  }
  std::vector<std::string> Faults() {
    // The elements were just created, so a frame runs before the dump is taken.
    Frames(1);
    return testing_support::LayoutFaults(testing_support::DrawnElements(app::DumpState(engine())));
  }
  Transform* root = nullptr;
};

// The result points into the dump, so the dump must outlive it. An unknown path gives null, and
// the test below dereferences the result at once, so it must ask for objects it has built.
const nlohmann::ordered_json* Find(const nlohmann::ordered_json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

TEST(ScreenLayout, TheDumpGivesRectanglesInPixelsOfTheReferenceScreenFromTheTopLeft) {
  // All three sizes are 16:9, at scales 1, 1.5 and 0.5. At 1920 x 1080 the button spans 300 x 120
  // real pixels, yet the dump must still say 200 x 80.
  for (const Vec2 pixels : {Vec2(1280.0f, 720.0f), Vec2(1920.0f, 1080.0f), Vec2(640.0f, 360.0f)}) {
    SCOPED_TRACE(pixels.x);
    Screen screen;
    screen.engine().System<UISystem>().SetScreenSize(pixels);
    screen.Control("Play", 100.0f, 50.0f, 200.0f, 80.0f);
    GameObject* cover = screen.Label("Cover", *screen.root, 0.0f, 0.0f, 10.0f, 10.0f);
    // One half is exact in binary, so the opacity can be compared with plain equality further
    // down.
    cover->GetComponent<Image>()->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    screen.Frames(1);
    const auto dump = app::DumpState(screen.engine());
    const auto& play = (*Find(dump, "/Canvas/Play"))["ui"];
    EXPECT_EQ(play["rect"], nlohmann::ordered_json::array({100.0, 50.0, 200.0, 80.0}));
    EXPECT_EQ(play["takesPointer"], true);
    const auto& drawn = (*Find(dump, "/Canvas/Cover"))["ui"];
    EXPECT_EQ(drawn["takesPointer"], false);
    EXPECT_EQ(drawn["opacity"], 0.5);
    EXPECT_GT(drawn["draw"].get<int>(), play["draw"].get<int>()) << "a later sibling is drawn on top";
  }
}

TEST(ScreenLayout, TheCheckFindsControlsThatOverlapOrLieCoveredAndOnlyThose) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> build;
    std::vector<std::string> faults;  // the beginning of each fault line
  };
  // Touching edges are no overlap: A ends at x = 100 where the next control begins. Moved to 90,
  // the two share a strip 10 pixels wide and are reported as a pair.
  const std::vector<Case> cases{
      {"two controls apart", [](Screen& s) { s.Control("A", 0, 0, 100, 50); s.Control("B", 100, 0, 100, 50); }, {}},
      {"two controls overlapping",
       [](Screen& s) { s.Control("A", 0, 0, 100, 50); s.Control("B", 90, 0, 100, 50); },
       {"/Canvas/A [0, 0, 100, 50] and /Canvas/B [90, 0, 100, 50] overlap"}},
      {"a control and its own caption",
       [](Screen& s) { s.Label("Text", s.Control("A", 0, 0, 100, 50)->transform(), 0, 0, 100, 50); }, {}},
      {"a control under a label drawn above it",
       [](Screen& s) { s.Control("A", 0, 0, 100, 50); s.Label("Note", *s.root, 50, 20, 200, 20); },
       {"/Canvas/A [0, 0, 100, 50] is covered by /Canvas/Note"}},
      {"a label drawn under a control", [](Screen& s) { s.Label("Bar", *s.root, 0, 0, 300, 20); s.Control("A", 0, 0, 100, 50); }, {}},
      {"a locked control drawn over another",
       [](Screen& s) {
         s.Control("A", 0, 0, 100, 50);
         // The locked control shares 50 pixels with A, and the expected fault is cover, not
         // overlap: A can be pressed and B cannot.
         s.Control("B", 50, 0, 100, 50)->GetComponent<Button>()->SetInteractable(false);
       },
       {"/Canvas/A [0, 0, 100, 50] is covered by /Canvas/B [50, 0, 100, 50]"}},
      {"a locked control under a label",
       [](Screen& s) {
         // A locked control has no press to lose, so the label across it is no fault.
         s.Control("A", 0, 0, 100, 50)->GetComponent<Button>()->SetInteractable(false);
         s.Label("Note", *s.root, 50, 20, 200, 20);
       },
       {}},
      {"controls under an open panel",
       [](Screen& s) {
         s.Control("A", 0, 0, 100, 50);
         s.Control("B", 50, 0, 100, 50);
         // A and B overlap by 50 pixels, but the panel spans the whole screen above them, so
         // neither their overlap nor their being covered counts.
         GameObject* panel = s.Element("Panel", *s.root, 0, 0, 1280, 720);
         s.Element("Close", panel->transform(), 500, 500, 100, 50)->AddComponent<Button>();
       },
       {}},
      {"a faded layer that lets the pointer through",
       [](Screen& s) {
         s.Control("A", 0, 0, 100, 50);
         GameObject* layer = s.Element("Layer", *s.root, 0, 0, 300, 300);
         auto* group = layer->AddComponent<CanvasGroup>();
         // The layer lies over all of A, but it is fully transparent and its group lets the
         // pointer through.
         group->alpha = 0.0f;
         group->blocksRaycasts = false;
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    c.build(screen);
    const std::vector<std::string> faults = screen.Faults();
    // The counts must agree before the loop, which uses one index for both lists. The faults must
    // also come in the listed order.
    ASSERT_EQ(faults.size(), c.faults.size()) << (faults.empty() ? "" : faults.front());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the line is free.
    for (size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(faults[i].rfind(c.faults[i], 0), 0u) << faults[i];
  }
}

}  // namespace
