#include "content/levels/level_catalog.h"

#include <gtest/gtest.h>

using namespace content;

namespace {

const char* kLevel = R"({
  "name": "Test", "spawn": {"position": [1, 0, 2], "yaw": 90},
  "isTimeBased": true, "minutes": 1, "seconds": 5, "briefing": "Go.",
  "objectives": [{"finishPoint": {"position": [0, 1, 9], "size": [4, 4, 4]}}, {"finishPoint": null}],
  "giveReward": true,
  "rewardLevels": [{"min": 0, "max": 50, "rewards": [{"type": "Coins", "amount": 10}]}],
  "items": [{"name": "Crate", "position": [1, 0.5, 1]}],
  "world": {"ground": {"size": [50, 60]}, "buildings": [{"position": [5, 0, 5], "size": [2, 3, 4], "yaw": 10}]}
})";

std::string Catalog(const std::string& level) { return R"({"playableLevels": 1, "levels": [)" + level + "]}"; }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(LevelCatalog, ReadsEveryPartOfALevel) {
  std::string error;
  const auto catalog = ParseCatalog(Catalog(kLevel), error);
  ASSERT_TRUE(catalog) << error;
  ASSERT_EQ(catalog->levels.size(), 1u);
  const LevelDesign& level = catalog->levels[0];
  EXPECT_EQ(level.spawn.position, rg::Vec3(1, 0, 2));
  EXPECT_EQ(level.spawn.yaw, 90.0f);
  EXPECT_EQ(level.minutes * 60 + level.seconds, 65);
  ASSERT_EQ(level.finishPoints.size(), 2u);
  EXPECT_TRUE(level.finishPoints[0].has_value());
  EXPECT_FALSE(level.finishPoints[1].has_value()) << "an objective completed by reports alone";
  EXPECT_EQ(level.rewardLevels[0].rewards[0].amount, 10);
  EXPECT_EQ(level.items[0].name, "Crate");
  EXPECT_EQ(level.groundSize, rg::Vec2(50, 60));
  EXPECT_EQ(level.buildings[0].size, rg::Vec3(2, 3, 4));
}

TEST(LevelCatalog, AWrongValueIsRefusedWithWhereItIs) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"levels": []})", "playableLevels: missing"},
      {Catalog(Replace(kLevel, R"("seconds": 5)", R"("seconds": 75)")), "level 1: seconds: must be from 0 to 59"},
      {Catalog(Replace(kLevel, R"("size": [4, 4, 4])", R"("size": [4, 4])")),
       "level 1: objectives[0].finishPoint.size: expected 3 numbers"},
      {Catalog(Replace(kLevel, R"("type": "Coins")", R"("type": "Gems")")), "expected Coins or Other"},
      {Catalog(Replace(kLevel, R"("isTimeBased": true)", R"("isTimeBased": "yes")")), "isTimeBased: expected true or false"},
      {Catalog(Replace(kLevel, R"("size": [2, 3, 4])", R"("size": [2, 0, 4])")), "world.buildings[0].size: must be above 0"},
      {Catalog(Replace(kLevel, R"("position": [1, 0, 2])", R"("position": [1e39, 0, 2])")),
       "level 1: spawn.position: 1e+39 is not a finite number"},
      {Catalog(Replace(kLevel, R"("yaw": 10)", R"("yaw": -1e300)")), "world.buildings[0].yaw: -1e+300 is not a finite number"},
      {Catalog(Replace(kLevel, R"("size": [50, 60])", R"("size": [0, 60])")), "level 1: world.ground.size: must be above 0"},
      {Catalog(Replace(kLevel, R"("size": [50, 60])", R"("size": [50, -1])")), "level 1: world.ground.size: must be above 0"},
      {Catalog(Replace(kLevel, R"("world": {)", R"("world": {"enemies": [{"kind": "target", "position": [0, 0, 0], "attackRange": -2}], )")),
       "level 1: world.enemies[0].attackRange: must be 0 or more"},
      {Catalog(Replace(kLevel, R"("world": {)", R"("world": {"enemies": [{"kind": "target", "position": [0, 0, 0], "attackRange": 1e39}], )")),
       "level 1: world.enemies[0].attackRange: 1e+39 is not a finite number"},
      {Catalog(Replace(kLevel, R"("minutes": 1, "seconds": 5)", R"("minutes": 0, "seconds": 0)")),
       "level 1: seconds: a timed level needs at least 1 second"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCatalog(c.text, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  const std::string untimed = Replace(kLevel, R"("isTimeBased": true, "minutes": 1, "seconds": 5)",
                                      R"("isTimeBased": false, "minutes": 0, "seconds": 0)");
  EXPECT_TRUE(ParseCatalog(Catalog(untimed), error)) << "a level without a countdown needs no time: " << error;
}

TEST(LevelCatalog, AGuardedLevelNeedsItsEnemies) {
  std::string error;
  const auto guarded = ParseCatalog(Catalog(kLevel), error);  // one objective without a finish point, no enemy
  ASSERT_TRUE(guarded) << error;
  const std::vector<std::string> faults = WinningFaults(guarded->levels[0]);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("guarded (1 objectives without a finish point) but has no enemies"), std::string::npos)
      << faults[0];
  const auto defended = ParseCatalog(
      Catalog(Replace(kLevel, R"("world": {)", R"("world": {"enemies": [{"kind": "target", "position": [0, 0, 0]}], )")),
      error);
  ASSERT_TRUE(defended) << error;
  EXPECT_TRUE(WinningFaults(defended->levels[0]).empty());
  const auto shipped = LoadCatalog(DefaultCatalogPath(), error);
  ASSERT_TRUE(shipped) << error;
  for (const LevelDesign& level : shipped->levels) EXPECT_TRUE(WinningFaults(level).empty()) << level.name;
}

TEST(LevelCatalog, TheShippedLevelsRiseInDifficulty) {
  std::string error;
  const auto catalog = LoadCatalog(DefaultCatalogPath(), error);
  ASSERT_TRUE(catalog) << error;
  ASSERT_EQ(catalog->levels.size(), 20u);
  EXPECT_EQ(catalog->playableLevels, 20);
  int timed = 0;
  for (size_t i = 1; i < catalog->levels.size(); ++i) {
    EXPECT_GE(catalog->levels[i].finishPoints.size(), catalog->levels[i - 1].finishPoints.size()) << "level " << i + 1;
    timed += catalog->levels[i].isTimeBased;
  }
  EXPECT_GE(timed, 5);
}

}  // namespace
