// The level catalogue (content/levels/levels.json) is edited by level designers by hand.
// Whatever it holds, reading it must not crash; a refused file gives the place of its fault,
// and an accepted one holds only values that the gameplay scene can build.
#include "content/levels/level_catalog.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTarget = "levels";

// One NaN or infinite component is enough to fail the whole vector.
bool Finite(const rg::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The finite test has to come before the volume test: a NaN size compares false with "<= 0" and
// would pass as a volume. Sizes must be above zero on all three axes, so a flat box of 4 x 0 x 4
// is refused.
void CheckBox(const content::Box& box, std::string_view input) {
  if (!Finite(box.position) || !Finite(box.size) || !std::isfinite(box.yaw)) fuzz::Fail(kTarget, "a box is not finite", input);
  if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0) fuzz::Fail(kTarget, "a box has no volume", input);
}

// The first broken rule ends the process through fuzz::Fail, so later checks can rely on the
// earlier ones having held.
void Check(const content::LevelCatalog& catalog, std::string_view input) {
  if (catalog.playableLevels < 1) fuzz::Fail(kTarget, "no playable level", input);
  for (const content::LevelDesign& level : catalog.levels) {
    if (!Finite(level.spawn.position) || !std::isfinite(level.spawn.yaw)) fuzz::Fail(kTarget, "a spawn is not finite", input);
    // Seconds stop at 59 while minutes have no upper bound here: 90 seconds has to arrive as 1
    // minute 30.
    if (level.minutes < 0 || level.seconds < 0 || level.seconds > 59) fuzz::Fail(kTarget, "a time out of range", input);
    // Negative parts are already ruled out above, so both being zero is the one way left to have
    // no time.
    if (level.isTimeBased && level.minutes == 0 && level.seconds == 0) fuzz::Fail(kTarget, "a timed level without time", input);
    if (!std::isfinite(level.groundSize.x) || !std::isfinite(level.groundSize.y) || level.groundSize.x <= 0 ||
        level.groundSize.y <= 0)
      fuzz::Fail(kTarget, "a ground without area", input);
    // A finish point may be unset, and an unset one is skipped.
    for (const auto& finish : level.finishPoints)
      if (finish) CheckBox(*finish, input);
    for (const content::RewardBand& band : level.rewardLevels) {
      if (band.min < 0 || band.max > 100) fuzz::Fail(kTarget, "a reward band out of range", input);
      for (const auto& reward : band.rewards)
        if (reward.amount < 0 || (reward.type != "Coins" && reward.type != "Other")) fuzz::Fail(kTarget, "a bad reward", input);
    }
    for (const auto& item : level.items)
      if (!Finite(item.spawn.position)) fuzz::Fail(kTarget, "an item is not finite", input);
    for (const auto& list : {level.buildings, level.obstacles})
      for (const content::Box& box : list) CheckBox(box, input);
    for (const content::EnemyDesign& enemy : level.enemies) {
      if (!Finite(enemy.spawn.position) || enemy.hp < 1) fuzz::Fail(kTarget, "a bad enemy", input);
      if (!std::isfinite(enemy.attackRange) || enemy.attackRange < 0) fuzz::Fail(kTarget, "a bad attack range", input);
      // These two kinds may have an empty route; an enemy of another kind needs at least one
      // point.
      const bool stands = enemy.kind == content::EnemyDesign::Kind::Target || enemy.kind == content::EnemyDesign::Kind::Turret;
      if (!stands && enemy.route.empty()) fuzz::Fail(kTarget, "an enemy without a route", input);
      for (const rg::Vec3& point : enemy.route)
        if (!Finite(point)) fuzz::Fail(kTarget, "a route point is not finite", input);
    }
    for (const content::PropDesign& prop : level.props) {
      if (!Finite(prop.spawn.position) || !std::isfinite(prop.spawn.yaw)) fuzz::Fail(kTarget, "a prop is not finite", input);
      // A negative target passes without a lookup. From 0 up, it must match the id of a teleport
      // in the same level: target 3 passes only if some teleport there has id 3.
      if (prop.kind != content::PropDesign::Kind::Teleport || prop.target < 0) continue;
      bool found = false;
      for (const content::PropDesign& other : level.props)
        found = found || (other.kind == content::PropDesign::Kind::Teleport && other.id == prop.target);
      if (!found) fuzz::Fail(kTarget, "a teleport that sends nowhere known", input);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<content::LevelCatalog> catalog = content::ParseCatalog(text, error);
  if (!catalog) {
    // The prefix is 13 characters long, so a message of 13 or fewer names the file and nothing
    // more. Searching backwards from position 0 matches only at the start of the message.
    if (error.rfind("levels.json: ", 0) != 0 || error.size() <= 13) fuzz::Fail(kTarget, "a refusal without its place", error);
    return 0;
  }
  Check(*catalog, text);
  return 0;
}
