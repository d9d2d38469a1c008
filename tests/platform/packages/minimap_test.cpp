#include "platform/core/engine.h"
#include "platform/packages/minimap/minimap.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <optional>

using namespace rg;
using testing_support::TestWorld;

namespace {

// A 200 x 200 map of 60 world units around a player, and an enemy that carries a marker.
struct MapScene : TestWorld {
  MapScene() {
    Engine& e = engine();
    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* face = e.CreateObject("Minimap", &canvas->transform());
    face->AddComponent<RectTransform>()->Place({1.0f, 1.0f}, {-120.0f, -120.0f}, {200.0f, 200.0f});
    map = face->AddComponent<Minimap>();
    player = e.CreateObject("Player");
    map->SetTarget(&player->transform());
    enemy = e.CreateObject("Enemy");
    marker = enemy->AddComponent<MinimapMarker>();
  }
  // The enemy's dot: its place on the map, or nothing when it is not shown.
  std::optional<Vec2> Dot() {
    Frame();
    std::optional<Vec2> at;
    for (int i = 0; i < map->transform().childCount(); ++i) {
      const GameObject& icon = map->transform().GetChild(i)->gameObject();
      if (icon.name() == "MinimapDot" && icon.activeSelf()) at = icon.GetComponent<RectTransform>()->anchoredPosition();
    }
    return at;
  }
  Minimap* map;
  GameObject* player;
  GameObject* enemy;
  MinimapMarker* marker;
};

TEST(Minimap, DotsSitWhereTheirObjectsAreAroundThePlayerTurningWithIt) {
  const struct {
    Vec3 enemy;
    float heading;
    std::optional<Vec2> dot;
  } cases[] = {
      {{30.0f, 0.0f, 0.0f}, 0.0f, Vec2(50.0f, 0.0f)},    // to the right, half way to the edge
      {{0.0f, 5.0f, 60.0f}, 0.0f, Vec2(0.0f, 100.0f)},   // straight ahead at the edge; height does not count
      {{30.0f, 0.0f, 0.0f}, 90.0f, Vec2(0.0f, 50.0f)},   // the player turned right: now ahead
      {{70.0f, 0.0f, 0.0f}, 0.0f, std::nullopt},         // beyond the edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enemy.x + c.enemy.z);
    MapScene world;
    world.enemy->transform().SetPosition(c.enemy);
    world.player->transform().SetRotation(Euler(0.0f, c.heading, 0.0f));
    const std::optional<Vec2> dot = world.Dot();
    ASSERT_EQ(dot.has_value(), c.dot.has_value());
    if (dot) {
      EXPECT_NEAR(dot->x, c.dot->x, 1e-3f);
      EXPECT_NEAR(dot->y, c.dot->y, 1e-3f);
    }
  }
}

TEST(Minimap, AMarkerRemovedOrDestroyedLeavesTheMapAtOnce) {
  MapScene world;
  world.enemy->transform().SetPosition({10.0f, 0.0f, 10.0f});
  ASSERT_TRUE(world.Dot().has_value());
  world.enemy->SendMessage("RemoveMinimapMarker");
  EXPECT_FALSE(world.Dot().has_value());

  GameObject* other = world.engine().CreateObject("Other");
  other->AddComponent<MinimapMarker>();
  ASSERT_TRUE(world.Dot().has_value());
  world.engine().Destroy(other);
  world.Frame();
  EXPECT_FALSE(world.Dot().has_value());

  world.map->SetTarget(nullptr);  // no one to centre on: nothing to show
  world.enemy->GetComponent<MinimapMarker>()->SetEnabled(true);
  EXPECT_FALSE(world.Dot().has_value());
}

}  // namespace
