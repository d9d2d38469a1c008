// The real gameplay scene, as the game builds it from its level data.
#include "content/scenes/character_rigs.h"
#include "content/scenes/enemy_content.h"
#include "content/scenes/gameplay_scene.h"
#include "game/characters/player_controller.h"
#include "game/characters/player_health.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/persistence/save_data.h"
#include "game/world/weapons.h"
#include "platform/audio/audio.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/gameplay_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace rg;

namespace {

using GameplayScene = testing_support::GameplayWorld;

// The objective count is followed from 2 to 1 by the report, held at 1 while the crate is in the
// beacon, and brought to 0 by the body.
TEST(GameplayScene, AFinishPointReportsWhenThePlayersBodyEntersIt) {
  GameplayScene world(1);
  Engine& engine = world.engine();
  GameObject* body = engine.Find("/PlayerBody1");
  // Level 1's beacon comes after its tutorial, which reports its own objective.
  GameObject* marker = engine.Find("/Level1/FinishPoint2");
  ASSERT_TRUE(body && marker);
  ASSERT_EQ(GameManager::Instance().Objectives, 2);
  // Reports the tutorial's objective by hand, so that the one left is the beacon's.
  GameManager::Instance().TaskComplete();
  ASSERT_EQ(GameManager::Instance().Objectives, 1);

  // Something else walking through the beacon does not count.
  GameObject* crate = engine.Find("/Level1/SupplyCrate1");
  ASSERT_TRUE(crate);
  // Placed on the marker's own position, the crate is sure to overlap it, so an unchanged count
  // means it was ignored and not that it missed.
  crate->transform().SetPosition(marker->transform().position());
  world.Frames(5);
  EXPECT_EQ(GameManager::Instance().Objectives, 1);

  body->transform().SetPosition(marker->transform().position() - Vec3(0, 1, 0));
  world.Frames(5);
  EXPECT_EQ(GameManager::Instance().Objectives, 0);
  // The panel is looked for only after four more seconds, since it need not open in the frame of
  // the last objective. The saved level has by then moved on from 1 to 2.
  world.Seconds(4);
  EXPECT_TRUE(engine.FindByPath("/Canvas/LevelComplete")->activeInHierarchy());
  EXPECT_EQ(SaveData::Instance->Level, 2);
}

TEST(GameplayScene, EveryLevelKeepsOnlyItsOwnWorld) {
  // The first level, one from the middle and the last. Each pass builds its own world and tears it
  // down before the next.
  for (int level : {1, 7, 20}) {
    GameplayScene world(level);
    Engine& engine = world.engine();
    for (int other = 1; other <= 20; ++other) {
      const GameObject* root = engine.FindByPath("/Level" + std::to_string(other));
      // Comparing two truth values catches both mistakes at once: for level 7, Level7 has to be
      // there and the other nineteen roots have to be gone.
      EXPECT_EQ(root != nullptr, other == level) << "level " << level << " keeps Level" << other;
    }
    const GameObject* spawn = engine.Find("/SpawnPoint" + std::to_string(level));
    const GameObject* body = engine.Find("/PlayerBody1");
    ASSERT_TRUE(spawn && body);
    EXPECT_LT(Distance(body->transform().position(), spawn->transform().position()), 0.5f);
    EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << world.log().Joined();
    // The health bars went with the enemies of the other worlds: each left belongs to one here.
    std::vector<WorldHealthBar*> bars = engine.FindObjectsOfType<WorldHealthBar>();
    size_t enemies = 0;
    engine.ForEachWithTag("Enemy", [&](GameObject&) { ++enemies; });
    // Equal counts alone would still pass with a bar left over from a removed enemy and one
    // missing here, so the next line also checks that each bar's target still resolves.
    EXPECT_EQ(bars.size(), enemies) << "level " << level;
    for (const WorldHealthBar* bar : bars) EXPECT_NE(bar->target.Get(), nullptr) << bar->gameObject().Path();
  }
}

TEST(GameplayScene, EverythingSolidOfTheLevelAndThePlayerIsSeen) {
  // All twenty levels are built in turn, because a solid without a look could come from the data
  // of just one of them.
  for (int level = 1; level <= 20; ++level) {
    GameplayScene world(level);
    int solids = 0;
    world.engine().ForEachObject([&](GameObject& object) {
      const std::vector<Collider*> colliders = object.GetComponents<Collider>();
      // The colliders are those of the object itself, not of its children. For an object without
      // colliders any_of gives false, so it is skipped below.
      const bool on = std::any_of(colliders.begin(), colliders.end(), [](const Collider* c) { return c->enabled(); });
      if (!object.activeInHierarchy() || !on) return;  // a beacon not yet armed is hidden too
      ++solids;
      // Machines are seen through the parts of their models.
      const std::vector<ShapeRenderer*> looks = object.GetComponentsInChildren<ShapeRenderer>();
      // One enabled renderer that is not fully transparent is enough, on the object or below it.
      // With no renderer at all any_of gives false, so the object is reported.
      EXPECT_TRUE(std::any_of(looks.begin(), looks.end(), [](const ShapeRenderer* look) {
        return look->enabled() && look->color.a > 0.0f;
      })) << "level " << level << ": " << object.Path() << " has colliders and cannot be seen";
    });
    // Keeps the test from passing on an empty world, where the loop above would have nothing to
    // check: at least four solids must have been looked at.
    EXPECT_GT(solids, 3) << "level " << level;
  }
  GameplayScene world(1);
  Engine& engine = world.engine();
  // The beacon is seen through; the ground is not.
  EXPECT_LT(engine.Find("/Level1/FinishPoint2")->GetComponent<ShapeRenderer>()->color.a, 1.0f);
  EXPECT_EQ(engine.Find("/Level1/Ground")->GetComponent<ShapeRenderer>()->color.a, 1.0f);

  // Only the current objective's beacon is shown.
  GameplayScene second(2);
  // It is the renderer that is switched and not the object: the second beacon can still be found
  // while it is hidden.
  EXPECT_TRUE(second.engine().Find("/Level2/FinishPoint1")->GetComponent<ShapeRenderer>()->enabled());
  EXPECT_FALSE(second.engine().Find("/Level2/FinishPoint2")->GetComponent<ShapeRenderer>()->enabled());
}

TEST(GameplayScene, TheCameraFollowsThePlayersBodyFromBehindAndAbove) {
  GameplayScene world(1);
  Engine& engine = world.engine();
  Camera* camera = Camera::Main(engine);
  GameObject* body = engine.Find("/PlayerBody1");
  ASSERT_TRUE(camera && body);
  // Reads the camera and the body afresh at each call, so the same bounds hold at the start and
  // after the move.
  auto check = [&](const char* when) {
    const Transform& view = camera->transform();
    const Vec3 toBody = body->transform().position() - view.position();
    EXPECT_GT(view.position().y, body->transform().position().y + 1.0f) << when;
    // The part of the offset that lies along the body's heading. With the body at the origin
    // facing +z and the camera at (0, 3, -6), the offset is (0, -3, 6) and the result 6; a camera
    // in front would give a negative number.
    EXPECT_GT(glm::dot(toBody, body->transform().forward()), 1.0f) << when << ": the view is behind the body";
    // Both vectors have length one, so this is the cosine of the angle between them: above 0.9 the
    // body is within about 26 degrees of the centre of the view.
    EXPECT_GT(glm::dot(Normalized(toBody), view.forward()), 0.9f) << when << ": the view looks at the body";
    EXPECT_LT(Magnitude(toBody), 15.0f) << when;
  };
  check("at the start");
  // Moved and turned, the body is caught up with, the view easing in over real time.
  body->transform().SetPositionAndRotation(body->transform().position() + Vec3(20.0f, 0.0f, 5.0f), Euler(0.0f, 90.0f, 0.0f));
  world.Seconds(3.0);
  check("after a move");
}

}  // namespace

namespace {

// The briefing of the chosen level is typed on the starting panel, and its okay button closes
// the panel.
TEST(GameplayScene, TheBriefingOfTheChosenLevelIsTypedOutOnTheStartingPanel) {
  GameplayScene world(3);
  Engine& engine = world.engine();
  // Levels counts from zero, so the details of level 3 are at index 2.
  const std::string briefing =
      engine.Find("/GameController")->GetComponent<Orv_GameController>()->Levels[2].LevelDetails;
  // With an empty briefing the comparison further down would hold without a letter having been
  // typed.
  ASSERT_FALSE(briefing.empty());
  // The panel is looked up by path at each call, so every check sees the state of that moment.
  auto text = [&] { return engine.FindByPath("/Canvas/StartingPanel/Briefing")->GetComponent<Text>()->text(); };
  auto active = [&](const char* path) { return engine.FindByPath(path)->activeInHierarchy(); };
  // Up to two characters are allowed, as typing may already have begun while the world was being
  // built.
  EXPECT_LT(text().size(), 3u);
  EXPECT_FALSE(active("/Canvas/StartingPanel/OkayBtn"));
  EXPECT_FALSE(active("/Canvas/StartingPanel/SkipBtn"));

  world.Seconds(10.0);
  EXPECT_EQ(text(), briefing);
  EXPECT_TRUE(active("/Canvas/StartingPanel/OkayBtn"));
  EXPECT_TRUE(active("/Canvas/StartingPanel/SkipBtn"));
  // Runs the button's click handlers directly, so no pointer has to be aimed at it.
  engine.FindByPath("/Canvas/StartingPanel/OkayBtn")->GetComponent<Button>()->onClick.Invoke();
  EXPECT_FALSE(active("/Canvas/StartingPanel"));
}

}  // namespace

namespace {

// Carries a message into the frame, as the game's shots do.
class Courier : public Component {
  RG_COMPONENT(Courier, Component)
 public:
  void Update() override {
    // With no target set, or one that no longer resolves, nothing is sent. A target without a
    // handler for the message is no error either.
    if (GameObject* t = to.Get()) t->SendMessage(message, arg, SendMessageOptions::DontRequireReceiver);
    // Clearing the target makes it a single delivery; otherwise the damage would be dealt again in
    // every frame.
    to = nullptr;
  }
  Ref<GameObject> to;
  std::string message;
  Arg arg;
};
RG_REGISTER(Courier)

class Hits : public Component {
  RG_COMPONENT(Hits, Component)
 public:
  void DamageGot(int amount) { taken += amount; }
  int taken = 0;
};
RG_REGISTER(Hits, RG_METHOD(DamageGot))

// A guarded level: its robots patrol and shoot at a player who comes near, and each enemy
// destroyed completes one of the level's objectives before its beacons are armed.
TEST(GameplayScene, EnemiesShootAtThePlayerNearbyAndEachKillCompletesAnObjective) {
  GameplayScene world(13);
  Engine& engine = world.engine();
  GameObject* robot = engine.Find("/Level13/Robot");
  GameObject* target = engine.Find("/Level13/Target1");
  ASSERT_TRUE(robot && target);
  EXPECT_EQ(GameManager::Instance().Objectives, 11) << "six enemies and five beacons";
  GameObject* body = engine.Find("/PlayerBody1");
  // Added before the body is moved into range, so that no early bullet goes uncounted.
  auto* hits = body->AddComponent<Hits>();
  // Six units to the side of the robot, near enough for it to open fire by itself; the test never
  // launches a weapon here.
  body->transform().SetPosition(robot->transform().position() + Vec3(6.0f, 0.0f, 0.0f));
  world.Seconds(3.0);
  EXPECT_GT(hits->taken, 0) << "struck by the robot's bullets";
  // Three bullets make 12, which leaves 0, while a hit of 10 would leave 2. A total of 0 would
  // pass too, which is why the check above asks for more than none.
  EXPECT_EQ(hits->taken % 4, 0) << "4 a bullet";

  auto* courier = engine.CreateObject("Courier")->AddComponent<Courier>();
  courier->to = target;
  courier->message = "ApplyDamage";
  // One blow meant to be enough to destroy the target, so a single delivery has to bring the count
  // from 11 to 10.
  courier->arg = Arg(1000);
  world.Frame();
  EXPECT_EQ(GameManager::Instance().Objectives, 10);
  world.Seconds(4.0);
  EXPECT_FALSE(engine.Find("/Level13/Target1")) << "the wreck is cleared away";
}

}  // namespace

namespace {

// A character without a vehicle still has its health bought back: the refill heals the body in
// play, whichever it is, and the minimap follows it.
TEST(GameplayScene, TheRefillHealsACharacterWithoutAVehicleToo) {
  // The same purchase is tried with two different characters, each in a world of its own.
  for (const int player : {1, 4}) {
    SCOPED_TRACE(player);
    GameplayScene world(1, player);
    Engine& engine = world.engine();
    GameObject* body = engine.Find("/PlayerBody" + std::to_string(player));
    ASSERT_NE(body, nullptr);
    // The argument includes inactive children, so the health is found even on a part that is
    // switched off.
    auto* health = body->GetComponentInChildren<PlayerHealth>(true);
    ASSERT_NE(health, nullptr);
    SaveData::Instance->Coins = 1500;
    health->DamageGot(30.0f);
    ASSERT_FLOAT_EQ(health->currentHealth(), 70.0f);
    // The message goes to the controller and not to the health, so the controller has to find the
    // body in play by itself.
    engine.FindByPath("/TransformationController")->SendMessage("Recover");
    EXPECT_FLOAT_EQ(health->currentHealth(), 100.0f);
    // The refill costs 1000: 1500 coins before it, 500 after.
    EXPECT_EQ(SaveData::Instance->Coins, 500);
  }
}

// ---------------------------------------------------------------- combat seen and heard

// Live particles of an object and everything under it.
int ParticlesUnder(const GameObject& object) {
  int live = 0;
  // Switched-off children are included, so a zero here means that no system below the object holds
  // a live particle, hidden or not.
  for (const ParticleSystem* system : object.GetComponentsInChildren<ParticleSystem>(true)) live += system->particleCount();
  return live;
}

// Walks the record of played sounds from the newest back and returns a copy of the first match,
// which stays valid as more sounds are added. A clip that was never played gives an empty result,
// so callers assert it before reading.
std::optional<PlayedSound> LastPlayed(const SilentAudioBackend& silent, const std::string& clip) {
  for (auto it = silent.played().rbegin(); it != silent.played().rend(); ++it)
    if (it->clip == clip) return *it;
  return std::nullopt;
}

TEST(GameplayScene, ADestroyedRobotExplodesWhereItStoodAndItsWreckSmokesThenClearsAway) {
  GameplayScene world(7);
  Engine& engine = world.engine();
  SilentAudioBackend& silent = *engine.System<AudioSystem>().silentBackend();
  GameObject* robot = engine.Find("/Level7/Robot");
  ASSERT_TRUE(robot);
  // Sent directly between frames. The checks then look at the wreck after 1 second, after 7 and
  // after 17.
  robot->SendMessage("ApplyDamage", 100);
  world.Seconds(1.0);
  GameObject* wreck = engine.Find("/Wreck");
  ASSERT_TRUE(wreck) << "the blast comes half a second after the death";
  EXPECT_GT(ParticlesUnder(*wreck), 50) << "fire, smoke and debris";
  const std::optional<PlayedSound> bang = LastPlayed(silent, "Explosion");
  ASSERT_TRUE(bang);
  // The robot fell some twenty units to the left and ahead of the camera behind the player.
  EXPECT_LT(bang->volume, 0.5f);
  EXPECT_GT(bang->volume, 0.0f);
  EXPECT_LT(bang->pan, -0.2f);

  world.Seconds(6.0);
  // Looked up again instead of using the earlier pointer, which would dangle if the wreck had been
  // cleared away too soon.
  ASSERT_TRUE(engine.Find("/Wreck"));
  EXPECT_GT(ParticlesUnder(*engine.Find("/Wreck")), 0) << "still smoking";
  world.Seconds(10.0);
  EXPECT_FALSE(engine.Find("/Wreck")) << "faded and gone";
  EXPECT_FALSE(engine.Find("/Level7/Robot"));
}

TEST(GameplayScene, EnemyGunfireIsHeardFromItsGunAndItsBulletsGlowAndSparkWhereTheyStrike) {
  GameplayScene world(7);
  Engine& engine = world.engine();
  SilentAudioBackend& silent = *engine.System<AudioSystem>().silentBackend();
  GameObject* robot = engine.Find("/Level7/Robot");
  ASSERT_TRUE(robot);
  world.Seconds(1.0);  // a launcher's first shot waits out its interval
  // The player stands in the line of fire.
  const Transform& barrel = engine.Find("/Level7/Robot/Barrel")->transform();
  // Six units along the barrel's heading and one unit down, so that the line of fire passes above
  // the body's origin and not at its feet.
  engine.Find("/PlayerBody1")->transform().SetPosition(barrel.position() + barrel.forward() * 6.0f - Vec3(0.0f, 1.0f, 0.0f));
  // Launched by hand, so the moment of the shot is known and its sound can be read before another
  // frame runs.
  robot->GetComponent<WeaponController>()->LaunchWeapon();
  const std::optional<PlayedSound> shot = LastPlayed(silent, "Gunshot");
  ASSERT_TRUE(shot) << "enemy fire is no longer silent";
  EXPECT_EQ(shot->source, "/Level7/Robot/Barrel");
  EXPECT_LT(shot->volume, 0.5f);
  // Long enough for the bullet to start giving off particles, short enough for it to be still on
  // its way.
  world.Frames(3);
  std::vector<GameObject*> bullets;
  engine.ForEachObject([&](GameObject& o) {
    if (o.name() == "EnemyBullet" && o.activeInHierarchy()) bullets.push_back(&o);
  });
  ASSERT_FALSE(bullets.empty());
  EXPECT_GT(ParticlesUnder(*bullets.front()), 0) << "a tracer's glow";
  world.Seconds(0.5);
  const std::optional<PlayedSound> struck = LastPlayed(silent, "BulletImpact");
  ASSERT_TRUE(struck) << "it struck the player";
  // Both sounds are kept as copies, so the two volumes can be compared: the listener is near the
  // player, and the strike is closer to it than the barrel.
  EXPECT_GT(struck->volume, shot->volume) << "nearer the player than the gun is";
  bool sparks = false;
  // Once sparks have been found, the rest of the objects are passed over without counting their
  // particles. An effect that is inactive or has burnt out does not count.
  engine.ForEachObject([&](GameObject& o) { sparks = sparks || (o.name() == "BulletImpact" && o.activeInHierarchy() && ParticlesUnder(o) > 0); });
  EXPECT_TRUE(sparks);
}

TEST(GameplayScene, TheGunFlashesStreaksAndSoundsWhileHeldAndItsParticlesDieOutWhenLetGo) {
  GameplayScene world(1);
  Engine& engine = world.engine();
  SilentAudioBackend& silent = *engine.System<AudioSystem>().silentBackend();
  PlayerController* robot = engine.Find("/PlayerBody1")->GetComponent<PlayerController>();
  // The muzzle rides on the gun arm of the robot's model, wherever the model puts that arm.
  Transform* spawn = content::FindPart(engine.Find("/PlayerBody1")->transform(), "BulletSpawnPoint");
  ASSERT_TRUE(robot && spawn);
  Transform* muzzle = content::FindPart(*spawn, "Muzzle");
  Transform* tracers = content::FindPart(*spawn, "Bullets");
  ASSERT_TRUE(muzzle && tracers);
  // The robot has to be in its shooting mode before the button is held; the five frames let the
  // change take hold.
  robot->GroundShootingMode();
  world.Frames(5);
  VirtualInput::PressButton("FireBullets");
  world.Seconds(0.5);
  EXPECT_GT(ParticlesUnder(muzzle->gameObject()), 0);
  EXPECT_GT(ParticlesUnder(tracers->gameObject()), 0);
  // Half a second at ten shots a second makes about five; asking for four leaves room for where
  // the frames fall.
  EXPECT_GE(silent.Count("Gunshot"), 4) << "a shot every tenth of a second";
  VirtualInput::ReleaseButton("FireBullets");
  world.Seconds(0.5);
  // Neither count can be below zero, so a sum of 0 means that both have died out.
  EXPECT_EQ(ParticlesUnder(muzzle->gameObject()) + ParticlesUnder(tracers->gameObject()), 0);
  // Taken half a second after the release, so it holds every shot fired while the button was down,
  // and any later one would show as a difference.
  const int shots = silent.Count("Gunshot");
  world.Seconds(0.5);
  EXPECT_EQ(silent.Count("Gunshot"), shots);
}

TEST(GameplayScene, AStompThrowsARingAndDustThatSettle) {
  GameplayScene world(1);
  Engine& engine = world.engine();
  SilentAudioBackend& silent = *engine.System<AudioSystem>().silentBackend();
  PlayerController* robot = engine.Find("/PlayerBody1")->GetComponent<PlayerController>();
  // Calls the moment of impact directly, without playing the stomp that leads up to it.
  robot->StompHit();
  world.Frame();
  GameObject* blast = engine.Find("/PlayerBody1/StompEffect");
  ASSERT_TRUE(blast);
  // More than a hundred after a single frame means that they are thrown out in one burst and not
  // let out bit by bit.
  EXPECT_GT(ParticlesUnder(*blast), 100);
  EXPECT_EQ(silent.Count("StompThud"), 1);
  world.Seconds(2.0);
  EXPECT_EQ(ParticlesUnder(*blast), 0);
}

}  // namespace

namespace {

TEST(GameplayScene, NoLevelCanBeWalkedOffItsEdge) {
  GameplayScene world(1);
  Engine& engine = world.engine();
  GameObject* body = engine.Find("/PlayerBody1");
  ASSERT_TRUE(body);
  for (const char* wall : {"/Level1/BoundNorth", "/Level1/BoundSouth", "/Level1/BoundEast", "/Level1/BoundWest"})
    EXPECT_TRUE(engine.FindByPath(wall)) << wall;
  // Level 1's ground reaches 42.5 units out; the robot starts near the eastern edge, facing it,
  // and walks on for half a minute.
  const float edge = 42.5f;
  // Starts at x = 36.5, six units short of the edge, and slightly above the ground so as not to
  // begin inside it.
  body->transform().SetPosition({edge - 6.0f, 0.05f, 0.0f});
  body->transform().SetRotation(Euler(0.0f, 90.0f, 0.0f));
  world.Frames(2);
  // The axis keeps its value until it is set again, so the robot pushes on against the wall for
  // the whole half minute. It is put back to zero afterwards.
  VirtualInput::SetAxis("Vertical", 1.0f);
  world.Seconds(30.0);
  VirtualInput::SetAxis("Vertical", 0.0f);
  const Vec3 at = body->transform().position();
  // Together with the next check this puts the robot between 39.5 and 42.5: it did walk, and it
  // did not pass the edge.
  EXPECT_GT(at.x, edge - 3.0f) << "it walked to the edge";
  EXPECT_LT(at.x, edge) << "and stopped there";
  EXPECT_GT(at.y, -1.0f) << "standing on the ground, not falling";
  // A fall off the world would have set a result, so an empty status shows that the level is still
  // being played.
  EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
}

TEST(GameplayScene, WhateverFallsBelowTheWorldIsGoneAndAFallingPlayerLoses) {
  GameplayScene world(4);
  Engine& engine = world.engine();
  GameObject* body = engine.Find("/PlayerBody1");
  GameObject* target = engine.FindByPath("/Level4/Target1");
  GameObject* crate = engine.FindByPath("/Level4/SupplyCrate1");
  ASSERT_TRUE(body && target);
  // The count is remembered and not written out, so the test does not depend on how many
  // objectives level 4 has.
  const int objectives = GameManager::Instance().Objectives;

  // An enemy thrown below counts as destroyed; a loose crate is simply gone.
  target->transform().SetPosition({0.0f, -80.0f, 0.0f});
  if (crate) crate->transform().SetPosition({0.0f, -80.0f, 0.0f});
  world.Seconds(0.5);
  // Exactly one fewer, although two things were thrown down: the enemy counts and the crate does
  // not.
  EXPECT_EQ(GameManager::Instance().Objectives, objectives - 1);
  EXPECT_FALSE(engine.FindByPath("/Level4/Target1"));
  EXPECT_FALSE(engine.FindByPath("/Level4/SupplyCrate1"));
  EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());

  // Comes last, because losing sets the game's status, which had to be still empty after the first
  // two falls.
  body->transform().SetPosition({0.0f, -80.0f, 0.0f});
  world.Seconds(0.5);
  EXPECT_EQ(GameManager::Instance().GameStatus, std::optional<std::string>("Loose"));
  EXPECT_EQ(world.log().Count("The player fell off the world"), 1);
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << "the fall is a reason the level knows: " << world.log().Joined();
  world.Seconds(3.0);
  EXPECT_TRUE(engine.FindByPath("/Canvas/LevelFailed")->activeInHierarchy());
  // It was put at -80 three and a half seconds ago. Under a pull of 10 units per second squared a
  // free fall would have taken it about 61 units further down, far past -90.
  EXPECT_GT(body->transform().position().y, -90.0f) << "held where it fell past the floor";
  // Three more seconds below the floor have added no second report, so the loss is not declared
  // again in each frame.
  EXPECT_EQ(world.log().Count("The player fell off the world"), 1) << "one loss";
}

}  // namespace
