/*
 * Parses one complete level written as text and checks the typed result, then spoils copies of
 * that text one value at a time and checks the message that comes back. The good text is shared,
 * so an edit to it touches both tests: the spoiled copies are made by searching it for exact
 * fragments. The last test loads the catalog from its default path and checks its counts and its
 * order.
 */
#include "content/levels/level_catalog.h"

#include <gtest/gtest.h>

using namespace content;

namespace {

// The two objectives differ on purpose: the first has a finish point and the second has null, so
// both forms go through the parser in one pass.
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

// Swaps the first match only. If the fragment is no longer in the text, the expectation fails and
// std::string::replace then throws on npos, so a case never runs with unspoiled text.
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
  // 1 * 60 + 5 = 65 seconds.
  EXPECT_EQ(level.minutes * 60 + level.seconds, 65);
  // A null finish point keeps its place as an empty optional, so the index still matches the
  // objective.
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
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCatalog(c.text, error));
    // Looks for a part of the message, so a case may leave out the path before it, as the Coins
    // case does.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(LevelCatalog, TheShippedLevelsRiseInDifficulty) {
  std::string error;
  const auto catalog = LoadCatalog(DefaultCatalogPath(), error);
  ASSERT_TRUE(catalog) << error;
  ASSERT_EQ(catalog->levels.size(), 20u);
  EXPECT_EQ(catalog->playableLevels, 20);
  int timed = 0;
  // Starts at the second level because each level is compared with the one before it; equal
  // numbers of finish points are accepted.
  for (size_t i = 1; i < catalog->levels.size(); ++i) {
    EXPECT_GE(catalog->levels[i].finishPoints.size(), catalog->levels[i - 1].finishPoints.size()) << "level " << i + 1;
    timed += catalog->levels[i].isTimeBased;
  }
  EXPECT_GE(timed, 5);
}

}  // namespace
