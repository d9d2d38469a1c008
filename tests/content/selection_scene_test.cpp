// The level map as its scene builds it: what the opening view shows.
#include "content/scenes/selection_scenes.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace rg;

namespace {

// The screen rectangle (pixels, origin bottom-left) that every shape of `model` covers, seen by
// the main camera: the corners of each shape's box projected.
Rect ScreenFootprint(Engine& engine, const GameObject& model, Vec2 screen) {
  const Camera* camera = Camera::Main(engine);
  // The bounds start inside out, so the first projected corner replaces both of them.
  Vec2 lo(1e9f), hi(-1e9f);
  // A model's parts hang at any depth under it (a gun on an arm on a torso).
  std::vector<const ShapeRenderer*> shapes;
  // A lambda cannot name itself, so it receives itself as `self`; the written return type lets it
  // recurse before its body is complete. The model's own shape is gathered too, not just its
  // children's.
  auto gather = [&](auto& self, const Transform& part) -> void {
    if (const auto* shape = part.gameObject().GetComponent<ShapeRenderer>()) shapes.push_back(shape);
    for (const Transform* child : part.children()) self(self, *child);
  };
  gather(gather, model.transform());
  for (const ShapeRenderer* shape : shapes)
    for (int corner = 0; corner < 8; ++corner) {
      // Each bit of `corner` picks a side on one axis. Corner 5 (binary 101) gives (0.5, -0.5,
      // 0.5), so a box of size (2, 4, 6) has that corner at center + (1, -2, 3), still in the
      // shape's local space.
      const Vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
      const Vec3 world = shape->transform().TransformPoint(shape->center + sign * shape->size);
      const Vec3 at = camera->WorldToScreenPoint(world, screen);
      // A point behind the camera would still project to some pixel and spoil the bounds, so depth
      // is checked for each corner.
      EXPECT_GT(at.z, 0.0f) << shape->gameObject().Path() << " is behind the view";
      lo = glm::min(lo, Vec2(at));
      hi = glm::max(hi, Vec2(at));
    }
  EXPECT_FALSE(shapes.empty()) << model.Path() << " has no shapes";
  // Rect holds a corner and a size, not two corners: lo (100, 50) and hi (300, 250) become a size
  // of (200, 200).
  return {lo, hi - lo};
}

// The rectangles must overlap on both axes. The comparison is strict, so shared edges do not
// count: spans 0 to 10 and 10 to 20 give 10 > 10, which is false.
bool Overlap(const Rect& a, const Rect& b) {
  return std::min(a.max().x, b.max().x) > std::max(a.min.x, b.min.x) &&
         std::min(a.max().y, b.max().y) > std::max(a.min.y, b.min.y);
}

TEST(LevelMap, TheChosenRobotStandsInsideTheOpeningViewClearOfTheLevelButtons) {
  for (int player = 1; player <= 3; ++player) {
    SCOPED_TRACE(player);
    testing_support::TestWorld world;
    GameManager& game = GameManager::Instance();
    // The game state and the save data are set before LoadScene, so the scene is built for this
    // pass's player and not from what the previous pass left.
    game.Initialized = false;
    game.CurrentPlayer = player;
    SaveData::Instance.reset();
    world.engine().scenes().Register("LevelSelection", content::BuildLevelSelection);
    world.engine().scenes().LoadScene("LevelSelection");
    world.Frames(2);

    GameObject* model = world.engine().FindByPath("/Players/Player" + std::to_string(player));
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->activeInHierarchy());
    UISystem& ui = world.engine().System<UISystem>();
    // Layout runs before the screen size and the buttons' rectangles are read, so both are current
    // and share the footprint's pixel space.
    ui.Layout();
    const Vec2 screen = ui.screenSize();
    // This is one upright rectangle around the whole robot, empty corners included, so the checks
    // below are stricter than its outline.
    const Rect seen = ScreenFootprint(world.engine(), *model, screen);
    EXPECT_GE(seen.min.x, 0.0f);
    EXPECT_GE(seen.min.y, 0.0f);
    EXPECT_LE(seen.max().x, screen.x);
    EXPECT_LE(seen.max().y, screen.y);

    const Transform& levels = world.engine().FindByPath("/Canvas/LevelsPanel")->transform();
    // Without the count, an empty panel would pass the loop below with nothing compared.
    ASSERT_EQ(levels.childCount(), 20);
    for (const Transform* button : levels.children()) {
      const auto* rect = button->gameObject().GetComponent<RectTransform>();
      EXPECT_FALSE(Overlap(seen, rect->screenRect())) << "the robot stands under level " << button->gameObject().name();
    }
    EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << world.log().Joined();
  }
}

}  // namespace
