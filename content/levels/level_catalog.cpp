/*
 * Turns the text of the level catalogue into LevelDesign values, checking them as it reads.
 * LoadCatalog fetches the text and hands it to ParseCatalog, which calls ReadLevel once per entry;
 * ReadLevel in turn calls the list readers for boxes, enemies and props. The readers pass down a
 * `where` prefix that already ends in its separator, so a key can be appended to it directly. A
 * bad value throws BadValue up to ParseCatalog, the one place that catches it, so a single bad
 * value costs the whole catalogue. WinningFaults works on a level that has already been read.
 */
#include "content/levels/level_catalog.h"

#include "content/levels/json_reading.h"
#include "platform/io/content_root.h"
#include "platform/io/files.h"

#include <algorithm>

namespace content {
namespace {
using namespace json;

// A missing yaw counts as 0, but one that is present must still be a finite number. `contains` is
// false for a JSON value that is not an object, so such a value gives 0 here instead of an
// exception.
float OptionalYaw(const Json& object, const std::string& where) {
  return object.contains("yaw") ? Number(object.at("yaw"), where + "yaw") : 0.0f;
}

// Serves both the boxes of the world and the finish points, so a rule added here applies to both.
Box ReadBox(const Json& object, const std::string& where) {
  Box box;
  box.position = Vector(Member(object, "position", where), where + "position");
  box.size = Vector(Member(object, "size", where), where + "size");
  // One side at or below zero rejects the box: a size of [4, 0, 2] fails on y. The position has no
  // such limit.
  if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0) throw BadValue(where + "size: must be above 0");
  box.yaw = OptionalYaw(object, where);
  return box;
}

// A missing list means no boxes, while a list of the wrong type is an error. The index goes into
// the prefix from 0, so the second building of level 3 is reported as "level 3:
// world.buildings[1].".
std::vector<Box> Boxes(const Json& world, const char* key, const std::string& where) {
  std::vector<Box> boxes;
  if (!world.contains(key)) return boxes;
  const Json& list = world.at(key);
  if (!list.is_array()) throw BadValue(where + key + ": expected a list");
  for (size_t i = 0; i < list.size(); ++i)
    boxes.push_back(ReadBox(list[i], where + key + "[" + std::to_string(i) + "]."));
  return boxes;
}

// The kind is read first because the rules for the weapon and the route depend on it.
std::vector<EnemyDesign> Enemies(const Json& world, const std::string& where) {
  std::vector<EnemyDesign> enemies;
  if (!world.contains("enemies")) return enemies;
  const Json& list = world.at("enemies");
  if (!list.is_array()) throw BadValue(where + "enemies: expected a list");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + "enemies[" + std::to_string(i) + "].";
    EnemyDesign enemy;
    const std::string kind = Text(Member(list[i], "kind", at), at + "kind");
    // The match is exact, including case, so "Robot" is refused. A new kind needs a branch here, a
    // place in the message, and a decision in the weapon and route tests below.
    if (kind == "robot") enemy.kind = EnemyDesign::Kind::Robot;
    else if (kind == "tank") enemy.kind = EnemyDesign::Kind::Tank;
    else if (kind == "target") enemy.kind = EnemyDesign::Kind::Target;
    else if (kind == "turret") enemy.kind = EnemyDesign::Kind::Turret;
    else if (kind == "chaser") enemy.kind = EnemyDesign::Kind::Chaser;
    else throw BadValue(at + "kind: expected robot, tank, target, turret or chaser");
    if (list[i].contains("weapon")) {
      const std::string weapon = Text(list[i].at("weapon"), at + "weapon");
      if (weapon == "gun") enemy.weapon = EnemyDesign::Weapon::Gun;
      else if (weapon == "missiles") enemy.weapon = EnemyDesign::Weapon::Missiles;
      else throw BadValue(at + "weapon: expected gun or missiles");
      // The test is on the key being present, not on its value: a turret that names even the
      // default "gun" is refused.
      if (enemy.kind != EnemyDesign::Kind::Robot && enemy.kind != EnemyDesign::Kind::Tank)
        throw BadValue(at + "weapon: only robots and tanks choose their weapon");
    }
    enemy.spawn.position = Vector(Member(list[i], "position", at), at + "position");
    enemy.spawn.yaw = OptionalYaw(list[i], at);
    // Without these keys the enemy keeps the defaults of EnemyDesign, 100 hit points and a range
    // of 25. A range of exactly 0 is accepted, while hp starts at 1.
    if (list[i].contains("hp")) enemy.hp = Integer(list[i].at("hp"), at + "hp", 1, 100000);
    if (list[i].contains("attackRange")) {
      enemy.attackRange = Number(list[i].at("attackRange"), at + "attackRange");
      if (enemy.attackRange < 0) throw BadValue(at + "attackRange: must be 0 or more");
    }
    // Robots, tanks and chasers must have at least one route point, which code using the route may
    // rely on. For targets and turrets the key is not looked at, so their route stays empty.
    if (enemy.kind != EnemyDesign::Kind::Target && enemy.kind != EnemyDesign::Kind::Turret) {
      const Json& route = Member(list[i], "route", at);
      if (!route.is_array() || route.empty()) throw BadValue(at + "route: expected a list of points");
      for (size_t k = 0; k < route.size(); ++k)
        enemy.route.push_back(Vector(route[k], at + "route[" + std::to_string(k) + "]"));
    }
    enemies.push_back(std::move(enemy));
  }
  return enemies;
}

std::vector<PropDesign> Props(const Json& world, const std::string& where) {
  std::vector<PropDesign> props;
  if (!world.contains("props")) return props;
  const Json& list = world.at("props");
  if (!list.is_array()) throw BadValue(where + "props: expected a list");
  // The names a file may use, each with its kind. The message below spells out the same list by
  // hand, so the two must change together.
  static const struct {
    const char* name;
    PropDesign::Kind kind;
  } kKinds[] = {{"fan", PropDesign::Kind::Fan},       {"radar", PropDesign::Kind::Radar},
                {"barrel", PropDesign::Kind::Barrel}, {"crate", PropDesign::Kind::Crate},
                {"supply", PropDesign::Kind::Supply}, {"teleport", PropDesign::Kind::Teleport}};
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + "props[" + std::to_string(i) + "].";
    PropDesign prop;
    const std::string kind = Text(Member(list[i], "kind", at), at + "kind");
    bool known = false;
    for (const auto& k : kKinds)
      if (kind == k.name) prop.kind = k.kind, known = true;
    if (!known) throw BadValue(at + "kind: expected fan, radar, barrel, crate, supply or teleport");
    prop.spawn.position = Vector(Member(list[i], "position", at), at + "position");
    prop.spawn.yaw = OptionalYaw(list[i], at);
    // Only pads need these two numbers, and for them both are required: -1 has to be written out
    // to make a pad that sends nowhere. Other props keep the defaults.
    if (prop.kind == PropDesign::Kind::Teleport) {
      prop.id = Integer(Member(list[i], "id", at), at + "id", 0, 999);
      prop.target = Integer(Member(list[i], "target", at), at + "target", -1, 999);
    }
    props.push_back(prop);
  }
  // A pad that sends to an id no pad of the level carries would swallow the player's step.
  for (size_t i = 0; i < props.size(); ++i) {
    // This runs after the whole list is read because a pad may point to one that comes later. With
    // pads 3 and 5 in the level, a target of 5 passes and a target of 7 is refused.
    if (props[i].kind != PropDesign::Kind::Teleport || props[i].target < 0) continue;
    const bool found = std::any_of(props.begin(), props.end(), [&](const PropDesign& other) {
      return other.kind == PropDesign::Kind::Teleport && other.id == props[i].target;
    });
    if (!found)
      throw BadValue(where + "props[" + std::to_string(i) + "].target: no teleport has id " +
                     std::to_string(props[i].target));
  }
  return props;
}

// Builds one level in a fixed order and stops at the first bad value, so a designer sees one error
// per run. Keys read through Member are required; those behind `contains` fall back to the
// defaults in LevelDesign.
LevelDesign ReadLevel(const Json& j, const std::string& where) {
  LevelDesign level;
  level.name = Text(Member(j, "name", where), where + "name");
  const Json& spawn = Member(j, "spawn", where);
  level.spawn.position = Vector(Member(spawn, "position", where + "spawn."), where + "spawn.position");
  level.spawn.yaw = OptionalYaw(spawn, where + "spawn.");
  level.isTimeBased = Flag(Member(j, "isTimeBased", where), where + "isTimeBased");
  level.minutes = Integer(Member(j, "minutes", where), where + "minutes", 0, 600);
  // Seconds stop at 59, so ninety seconds must be written as 1 minute and 30 seconds.
  level.seconds = Integer(Member(j, "seconds", where), where + "seconds", 0, 59);
  // A countdown of 0:00 would count below zero and never end the level.
  if (level.isTimeBased && level.minutes == 0 && level.seconds == 0)
    throw BadValue(where + "seconds: a timed level needs at least 1 second");
  level.briefing = Text(Member(j, "briefing", where), where + "briefing");
  const Json& objectives = Member(j, "objectives", where);
  if (!objectives.is_array()) throw BadValue(where + "objectives: expected a list");
  for (size_t i = 0; i < objectives.size(); ++i) {
    const std::string at = where + "objectives[" + std::to_string(i) + "].";
    // The key must be there even when it is null. Null adds an empty entry, an objective completed
    // by a report, so a forgotten marker is an error and does not silently change how the level is
    // won.
    const Json& marker = Member(objectives[i], "finishPoint", at);
    if (marker.is_null()) level.finishPoints.emplace_back();
    else level.finishPoints.emplace_back(ReadBox(marker, at + "finishPoint."));
  }
  level.giveReward = Flag(Member(j, "giveReward", where), where + "giveReward");
  const Json& bands = Member(j, "rewardLevels", where);
  if (!bands.is_array()) throw BadValue(where + "rewardLevels: expected a list");
  for (size_t i = 0; i < bands.size(); ++i) {
    const std::string at = where + "rewardLevels[" + std::to_string(i) + "].";
    RewardBand band;
    // The bounds of a band lie from 0 to 100, both ends included.
    band.min = Integer(Member(bands[i], "min", at), at + "min", 0, 100);
    band.max = Integer(Member(bands[i], "max", at), at + "max", 0, 100);
    const Json& rewards = Member(bands[i], "rewards", at);
    if (!rewards.is_array()) throw BadValue(at + "rewards: expected a list");
    for (size_t k = 0; k < rewards.size(); ++k) {
      const std::string rat = at + "rewards[" + std::to_string(k) + "].";
      RewardBand::Reward reward;
      reward.type = Text(Member(rewards[k], "type", rat), rat + "type");
      // The type stays a string in the design, so this check is what limits it to the two known
      // words.
      if (reward.type != "Coins" && reward.type != "Other") throw BadValue(rat + "type: expected Coins or Other");
      reward.amount = Integer(Member(rewards[k], "amount", rat), rat + "amount", 0, 1000000);
      band.rewards.push_back(reward);
    }
    level.rewardLevels.push_back(std::move(band));
  }
  if (j.contains("items")) {
    const Json& items = j.at("items");
    if (!items.is_array()) throw BadValue(where + "items: expected a list");
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string at = where + "items[" + std::to_string(i) + "].";
      LevelDesign::Item item;
      item.name = Text(Member(items[i], "name", at), at + "name");
      item.spawn.position = Vector(Member(items[i], "position", at), at + "position");
      item.spawn.yaw = OptionalYaw(items[i], at);
      level.items.push_back(std::move(item));
    }
  }
  const Json& world = Member(j, "world", where);
  const std::string w = where + "world.";
  // Without a ground the level keeps the default of 100 by 100. The size has two numbers, so it is
  // checked here and not by Vector, and the second one lands in `y` of the Vec2.
  if (world.contains("ground")) {
    const Json& size = Member(world.at("ground"), "size", w + "ground.");
    if (!size.is_array() || size.size() != 2) throw BadValue(w + "ground.size: expected 2 numbers");
    level.groundSize = {Number(size[0], w + "ground.size"), Number(size[1], w + "ground.size")};
    if (level.groundSize.x <= 0 || level.groundSize.y <= 0) throw BadValue(w + "ground.size: must be above 0");
  }
  level.buildings = Boxes(world, "buildings", w);
  level.obstacles = Boxes(world, "obstacles", w);
  level.enemies = Enemies(world, w);
  level.props = Props(world, w);
  if (j.contains("theme")) {
    level.theme = Text(j.at("theme"), where + "theme");
    // The theme is kept as text, so an unknown word has to be stopped here. A level without one
    // stays "city".
    static const char* const kThemes[] = {"docks", "city", "yard", "desert", "fortress"};
    if (std::find(std::begin(kThemes), std::end(kThemes), level.theme) == std::end(kThemes))
      throw BadValue(where + "theme: expected docks, city, yard, desert or fortress");
  }
  if (j.contains("tutorial")) level.tutorial = Flag(j.at("tutorial"), where + "tutorial");
  return level;
}

}  // namespace

std::string DefaultCatalogPath() { return rg::Content::Path("levels/levels.json"); }

std::string BakedNavMeshPath(int level) {
  return rg::Content::Path("levels/navmesh/level-" + std::to_string(level) + ".bin");
}

std::optional<LevelCatalog> ParseCatalog(const std::string& text, std::string& error) {
  // With `false` as the last argument the parser reports broken text through a discarded value
  // instead of throwing, which matters because the handler below catches only BadValue.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "levels.json: not valid JSON";
    return std::nullopt;
  }
  try {
    LevelCatalog catalog;
    catalog.playableLevels = Integer(Member(doc, "playableLevels", ""), "playableLevels", 1, 999);
    const Json& levels = Member(doc, "levels", "");
    if (!levels.is_array()) throw BadValue("levels: expected a list");
    // Levels are numbered from 1 in messages, so levels[2] is reported as "level 3: ". The list
    // index inside a level stays counted from 0.
    for (size_t i = 0; i < levels.size(); ++i)
      catalog.levels.push_back(ReadLevel(levels[i], "level " + std::to_string(i + 1) + ": "));
    return catalog;
  } catch (const BadValue& bad) {
    error = std::string("levels.json: ") + bad.what();
    return std::nullopt;
  }
}

std::vector<std::string> WinningFaults(const LevelDesign& level) {
  std::vector<std::string> faults;
  // Each enemy destroyed completes one objective without a finish point: a guarded level.
  const auto byReport = std::count_if(level.finishPoints.begin(), level.finishPoints.end(),
                                      [](const std::optional<Box>& point) { return !point.has_value(); });
  // The tutorial completes one of them itself; every other needs an enemy to destroy.
  const auto providers = static_cast<long>(level.enemies.size()) + (level.tutorial ? 1 : 0);
  if (byReport > 0 && level.enemies.empty() && !level.tutorial)
    faults.push_back("the level is guarded (" + std::to_string(byReport) +
                     " objectives without a finish point) but has no enemies to destroy: it cannot be won");
  else if (byReport > providers)
    faults.push_back("the level has " + std::to_string(byReport) + " objectives without a finish point but only " +
                     std::to_string(providers) + " enemies and tutorials to complete them: it cannot be won");
  return faults;
}

// On failure `error` holds the reason from whichever step failed, the file read or the parse.
std::optional<LevelCatalog> LoadCatalog(const std::string& path, std::string& error) {
  auto text = rg::ReadTextFile(path, &error);
  if (!text) return std::nullopt;
  return ParseCatalog(*text, error);
}

}  // namespace content
