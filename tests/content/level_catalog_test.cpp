/*
 * Checks how level catalogs are read from JSON text and whether the levels read from them can be
 * won. One small valid level is the base: the tests swap pieces of its text, wrap the result in a
 * catalog and hand it to ParseCatalog, which gives back either the catalog or nothing and an error
 * text. WinningFaults is asked afterwards about a level that has already been read, since a level
 * can be well formed and still impossible to finish. The shipped catalog is loaded as well and
 * judged as a whole campaign.
 */
#include "content/levels/level_catalog.h"

#include <gtest/gtest.h>

#include <set>

using namespace content;

namespace {

// Replace looks for pieces of this text letter by letter, so a change in spacing or in the order
// of the keys here breaks the cases built on it. The second objective has no finish point and
// there are no enemies, so the level reads without error but cannot be won as it stands.
const char* kLevel = R"({
  "name": "Test", "spawn": {"position": [1, 0, 2], "yaw": 90},
  "isTimeBased": true, "minutes": 1, "seconds": 5, "briefing": "Go.",
  "objectives": [{"finishPoint": {"position": [0, 1, 9], "size": [4, 4, 4]}}, {"finishPoint": null}],
  "giveReward": true,
  "rewardLevels": [{"min": 0, "max": 50, "rewards": [{"type": "Coins", "amount": 10}]}],
  "items": [{"name": "Crate", "position": [1, 0.5, 1]}],
  "world": {"ground": {"size": [50, 60]}, "buildings": [{"position": [5, 0, 5], "size": [2, 3, 4], "yaw": 10}]}
})";

// Puts one level into a complete catalog, which is why the errors below speak of "level 1".
std::string Catalog(const std::string& level) { return R"({"playableLevels": 1, "levels": [)" + level + "]}"; }

// Takes the text by value, so the base level stays as it is, and changes only the first match. If
// the piece is not found the failure is recorded with its text, and the replace call then throws,
// because npos lies past the end.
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
  // 1 minute and 5 seconds: 1 * 60 + 5 = 65.
  EXPECT_EQ(level.minutes * 60 + level.seconds, 65);
  // An objective without a marker keeps its place in the list as an empty entry, so positions here
  // match those of the objectives.
  ASSERT_EQ(level.finishPoints.size(), 2u);
  EXPECT_TRUE(level.finishPoints[0].has_value());
  EXPECT_FALSE(level.finishPoints[1].has_value()) << "an objective completed by reports alone";
  EXPECT_EQ(level.rewardLevels[0].rewards[0].amount, 10);
  EXPECT_EQ(level.items[0].name, "Crate");
  EXPECT_EQ(level.groundSize, rg::Vec2(50, 60));
  EXPECT_EQ(level.buildings[0].size, rg::Vec3(2, 3, 4));
}

TEST(LevelCatalog, AWrongValueIsRefusedWithWhereItIs) {
  // A whole catalog text and a piece of the error it must give.
  struct Case {
    std::string text;
    std::string message;
  };
  // Messages count levels from 1 but list entries from 0, as in "level 1: objectives[0]". The
  // number 1e39 is valid JSON and fits a double, yet lies above the largest float, about 3.4e38,
  // so it has to be refused and not turned into infinity. Limits differ by field: a size of 0 is
  // refused, while an attack range may be 0.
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
      {Catalog(Replace(kLevel, R"("world": {)", R"("world": {"enemies": [{"kind": "turret", "position": [0, 0, 0], "weapon": "missiles"}], )")),
       "level 1: world.enemies[0].weapon: only robots and tanks choose their weapon"},
      {Catalog(Replace(kLevel, R"("world": {)", R"("world": {"enemies": [{"kind": "robot", "position": [0, 0, 0], "route": [[1, 0, 1]], "weapon": "laser"}], )")),
       "level 1: world.enemies[0].weapon: expected gun or missiles"},
      {Catalog(Replace(kLevel, R"("world": {)", R"("world": {"enemies": [{"kind": "chaser", "position": [0, 0, 0]}], )")),
       "level 1: world.enemies[0].route: missing"},
      {Catalog(Replace(kLevel, R"("world": {)", R"("world": {"props": [{"kind": "windmill", "position": [0, 0, 0]}], )")),
       "level 1: world.props[0].kind: expected fan, radar, barrel, crate, supply or teleport"},
      {Catalog(Replace(kLevel, R"("world": {)", R"("world": {"props": [{"kind": "teleport", "position": [0, 0, 0], "id": 1}], )")),
       "level 1: world.props[0].target: missing"},
      // A pad that sends to no pad would take the player's step and do nothing.
      {Catalog(Replace(kLevel, R"("world": {)",
                       R"("world": {"props": [{"kind": "teleport", "position": [0, 0, 0], "id": 1, "target": 2}], )")),
       "level 1: world.props[0].target: no teleport has id 2"},
      {Catalog(Replace(kLevel, R"("briefing": "Go.")", R"("briefing": "Go.", "theme": "moon")")),
       "level 1: theme: expected docks, city, yard, desert or fortress"},
  };
  for (const Case& c : cases) {
    // A new string for each case, so a message left from the case before cannot satisfy the
    // search.
    std::string error;
    EXPECT_FALSE(ParseCatalog(c.text, error));
    // Searched for as a part of the error, so a case may leave out the path in front, as the one
    // for isTimeBased does.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  // The same 0 minutes and 0 seconds that are refused above for a timed level.
  const std::string untimed = Replace(kLevel, R"("isTimeBased": true, "minutes": 1, "seconds": 5)",
                                      R"("isTimeBased": false, "minutes": 0, "seconds": 0)");
  EXPECT_TRUE(ParseCatalog(Catalog(untimed), error)) << "a level without a countdown needs no time: " << error;
}

TEST(LevelCatalog, ReadsEnemiesPropsThemeAndTutorial) {
  std::string error;
  // The inner replacement opens the world with enemies and props and ends in a comma, so that the
  // ground and buildings of the base level follow on; the outer one adds the theme and the
  // tutorial.
  const auto catalog = ParseCatalog(
      Catalog(Replace(Replace(kLevel, R"("world": {)", R"("world": {
        "enemies": [{"kind": "robot", "position": [0, 0, 0], "route": [[1, 0, 1]], "weapon": "missiles"},
                    {"kind": "turret", "position": [5, 0, 5]},
                    {"kind": "chaser", "position": [9, 0, 9], "route": [[9, 0, 9], [12, 0, 9]]}],
        "props": [{"kind": "teleport", "position": [1, 0, 1], "id": 3, "target": 4},
                  {"kind": "teleport", "position": [20, 0, 1], "id": 4, "target": -1},
                  {"kind": "barrel", "position": [2, 0, 2], "yaw": 30}], )"),
                      R"("briefing": "Go.")", R"("briefing": "Go.", "theme": "desert", "tutorial": true)")),
      error);
  ASSERT_TRUE(catalog) << error;
  const LevelDesign& level = catalog->levels[0];
  ASSERT_EQ(level.enemies.size(), 3u);
  EXPECT_EQ(level.enemies[0].weapon, EnemyDesign::Weapon::Missiles);
  EXPECT_EQ(level.enemies[1].kind, EnemyDesign::Kind::Turret);
  // A turret may leave its route out, whereas a chaser without one is refused in the cases above.
  EXPECT_TRUE(level.enemies[1].route.empty()) << "a turret stands";
  EXPECT_EQ(level.enemies[2].kind, EnemyDesign::Kind::Chaser);
  EXPECT_EQ(level.enemies[2].route.size(), 2u);
  ASSERT_EQ(level.props.size(), 3u);
  // This pad sends to id 4, which is the pad after it; the target is an id and not a place in the
  // list.
  EXPECT_EQ(level.props[0].target, 4);
  // A target of -1 is accepted although no pad has that id, so a pad can be a place of arrival
  // only.
  EXPECT_EQ(level.props[1].target, -1);
  EXPECT_EQ(level.props[2].kind, PropDesign::Kind::Barrel);
  EXPECT_EQ(level.props[2].spawn.yaw, 30.0f);
  EXPECT_EQ(level.theme, "desert");
  EXPECT_TRUE(level.tutorial);
  EXPECT_TRUE(WinningFaults(level).empty()) << "three enemies for the one objective without a marker";
}

// Every objective without a marker needs something that reports it: an enemy destroyed or the
// tutorial done.
TEST(LevelCatalog, ObjectivesWithoutAMarkerNeedAsManyEnemiesOrATutorial) {
  std::string error;
  // Turns the one objective without a marker into two, next to the one that has a finish point.
  const std::string twoReports = Replace(kLevel, R"({"finishPoint": null})", R"({"finishPoint": null}, {"finishPoint": null})");
  const auto oneEnemy = ParseCatalog(
      Catalog(Replace(twoReports, R"("world": {)", R"("world": {"enemies": [{"kind": "target", "position": [0, 0, 0]}], )")), error);
  // Too few enemies is no reading error: the catalog is returned, and the shortage shows only when
  // WinningFaults is asked.
  ASSERT_TRUE(oneEnemy) << error;
  const std::vector<std::string> faults = WinningFaults(oneEnemy->levels[0]);
  ASSERT_EQ(faults.size(), 1u);
  // Two reports are needed and one enemy can give only one, so the fault names both numbers.
  EXPECT_NE(faults[0].find("2 objectives without a finish point but only 1 enemies"), std::string::npos) << faults[0];
  const auto taught = ParseCatalog(Catalog(Replace(Replace(twoReports, R"("world": {)",
                                                           R"("world": {"enemies": [{"kind": "target", "position": [0, 0, 0]}], )"),
                                                   R"("briefing": "Go.")", R"("briefing": "Go.", "tutorial": true)")),
                                   error);
  ASSERT_TRUE(taught) << error;
  // With the tutorial added, one enemy and the tutorial make the two reports that are needed.
  EXPECT_TRUE(WinningFaults(taught->levels[0]).empty());
}

TEST(LevelCatalog, AGuardedLevelNeedsItsEnemies) {
  std::string error;
  const auto guarded = ParseCatalog(Catalog(kLevel), error);  // one objective without a finish point, no enemy
  ASSERT_TRUE(guarded) << error;
  const std::vector<std::string> faults = WinningFaults(guarded->levels[0]);
  ASSERT_EQ(faults.size(), 1u);
  // Having no enemies at all gets a wording of its own, different from the one for having too few.
  EXPECT_NE(faults[0].find("guarded (1 objectives without a finish point) but has no enemies"), std::string::npos)
      << faults[0];
  // One enemy for the one objective without a finish point is just enough.
  const auto defended = ParseCatalog(
      Catalog(Replace(kLevel, R"("world": {)", R"("world": {"enemies": [{"kind": "target", "position": [0, 0, 0]}], )")),
      error);
  ASSERT_TRUE(defended) << error;
  EXPECT_TRUE(WinningFaults(defended->levels[0]).empty());
  const auto shipped = LoadCatalog(DefaultCatalogPath(), error);
  ASSERT_TRUE(shipped) << error;
  // The same rule applied to the real campaign; the level's name tells which one breaks it.
  for (const LevelDesign& level : shipped->levels) EXPECT_TRUE(WinningFaults(level).empty()) << level.name;
}

TEST(LevelCatalog, TheShippedLevelsRiseInDifficulty) {
  std::string error;
  const auto catalog = LoadCatalog(DefaultCatalogPath(), error);
  ASSERT_TRUE(catalog) << error;
  ASSERT_EQ(catalog->levels.size(), 20u);
  EXPECT_EQ(catalog->playableLevels, 20);
  int timed = 0;
  // Starts at the second level, as each is compared with the one before it. An equal number of
  // objectives is allowed, a smaller one is not.
  for (size_t i = 1; i < catalog->levels.size(); ++i) {
    EXPECT_GE(catalog->levels[i].finishPoints.size(), catalog->levels[i - 1].finishPoints.size()) << "level " << i + 1;
    // A true adds 1, so this counts the timed levels from the second one on.
    timed += catalog->levels[i].isTimeBased;
  }
  EXPECT_GE(timed, 5);
}

}  // namespace

namespace {

// The shipped campaign: each level starts somewhere of its own, the themes vary, and every kind
// of enemy, weapon and set piece is met somewhere, the heavier ones only in the later levels.
TEST(LevelCatalog, TheShippedCampaignUsesEverySystemAndKeepsTheHeavyOnesForLater) {
  std::string error;
  const auto catalog = LoadCatalog(DefaultCatalogPath(), error);
  ASSERT_TRUE(catalog) << error;
  // Sets drop repeats, so their sizes at the end tell how many different themes, enemies and props
  // were met, however often each is used.
  std::set<std::string> themes;
  std::set<EnemyDesign::Kind> enemies;
  std::set<PropDesign::Kind> props;
  bool missiles = false;
  for (size_t i = 0; i < catalog->levels.size(); ++i) {
    const LevelDesign& level = catalog->levels[i];
    themes.insert(level.theme);
    // Each level is compared with all those before it, so every pair is checked once: 190 pairs
    // for twenty levels.
    for (size_t k = 0; k < i; ++k)
      EXPECT_GT(glm::distance(level.spawn.position, catalog->levels[k].spawn.position), 1.0f)
          << level.name << " starts where " << catalog->levels[k].name << " does";
    for (const EnemyDesign& enemy : level.enemies) {
      enemies.insert(enemy.kind);
      if (enemy.weapon == EnemyDesign::Weapon::Missiles) {
        missiles = true;
        // The index counts from 0, so the first level allowed to have missiles is the one at index
        // 10, which is level 11.
        EXPECT_GE(i + 1, 11u) << level.name << ": homing missiles belong to the later levels";
      }
    }
    for (const PropDesign& prop : level.props) props.insert(prop.kind);
    // Holds both ways: the first level must have the tutorial and no later one may.
    EXPECT_EQ(level.tutorial, i == 0) << level.name;
  }
  // Five is also the number of theme names that the reader accepts, so each of them has to be
  // used.
  EXPECT_GE(themes.size(), 5u);
  EXPECT_EQ(enemies.size(), 5u) << "robots, tanks, targets, turrets and drones";
  // Without this the limit on missiles above would also hold for a campaign that has none.
  EXPECT_TRUE(missiles);
  // The reader knows six kinds of prop, so leaving any one of them out of the campaign fails here.
  EXPECT_EQ(props.size(), 6u) << "fans, radars, barrels, crates, supplies and teleports";
}

}  // namespace
