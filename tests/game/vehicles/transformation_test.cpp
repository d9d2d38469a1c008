// The robot-and-vehicle change: forms, health carried on the bar, camera rigs, minimap, weapon,
// control sets and buttons; the health refill for coins; firing the vehicle's weapon.
#include "game/characters/player_health.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "game/persistence/save_load.h"
#include "game/vehicles/transformation_spider.h"
#include "game/world/damage.h"
#include "game/world/weapons.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/packages/minimap/minimap.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <string>

using namespace rg;
using testing_support::TestWorld;

namespace {

// Allows for the rounding that comes with turning and adding positions as floats.
bool Near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-3f; }
// Not the opposite of Hidden: a group at full alpha that takes no input is neither, so a
// half-switched control set fails both checks.
bool Shown(const CanvasGroup& g) { return g.alpha == 1.0f && g.interactable && g.blocksRaycasts; }
bool Hidden(const CanvasGroup& g) { return g.alpha == 0.0f && !g.interactable && !g.blocksRaycasts; }

// Three characters, each a robot (its first child: where its vehicle appears), a vehicle (for
// the first, its first child: where it turns back) with a gun, and a transformation model.
struct Garage : TestWorld {
  // `player` counts from 1, while the lists count from 0. A number above 3 leaves all the robots
  // inactive.
  explicit Garage(int player = 1) {
    // Without gravity the bodies stay where they are put, so positions can be compared after
    // seconds of play.
    Physics::SetGravity(Vec3(0.0f));
    GameManager::Instance().CurrentPlayer = player;
    GameManager::Instance().Jet = true;  // left over from another level: set-up must clear it
    SaveData::Instance = std::make_shared<SaveData>();
    Engine& e = engine();
    // Stays open to the end of the constructor, so the references are filled in before the first
    // frame.
    Engine::BuildScope scope(e);
    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    auto element = [&](const char* name) {
      GameObject* o = e.CreateObject(name, &canvas->transform());
      o->AddComponent<RectTransform>();
      return o;
    };
    bar = element("PlayerSlider")->AddComponent<Image>();
    // One bar serves robots and vehicles alike and carries the health from form to form: 0.35
    // stands for 35 of 100.
    bar->SetFillAmount(1.0f);
    GameObject* bullet = e.CreateObject("Bullet");
    // Stays inactive itself and serves as the Missile of the launchers.
    bullet->SetActive(false);
    bullet->AddComponent<SphereCollider>()->SetRadius(0.1f);
    bullet->AddComponent<Rigidbody>()->SetMass(0.1f);
    bullet->AddComponent<Damage>();

    spider = e.CreateObject("TransformationController")->AddComponent<TransformationSpider>();
    TransformationSpider& t = *spider;
    t.CarButton = element("CarButton");
    t.RebotButton = element("RebotButton");
    t.RoboControls = element("RoboControls")->AddComponent<CanvasGroup>();
    t.CarControls = element("CarControls")->AddComponent<CanvasGroup>();
    t.Map = element("Minimap")->AddComponent<Minimap>();
    t.RoboCamera = e.CreateObject("RoboCamera");
    t.CarCamera = e.CreateObject("CarCamera");
    // The scene starts in robot form, so only the robot's camera is on.
    t.CarCamera->SetActive(false);
    t.PlayerSlider = bar;
    t.TotalCashAmount = element("TotalCashAmount")->AddComponent<Text>();
    t.NotEnoughCash = element("NotEnoughCash");
    t.HealthFull = element("HealthFull");
    t.NotEnoughCash->SetActive(false);
    t.HealthFull->SetActive(false);
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      GameObject* robot = e.CreateObject("PlayerBody" + n);
      // The robots stand 10 apart and are turned by 90 degrees. A local offset of 3 ahead
      // therefore becomes 3 along world x: the first vehicle appears at x = 3, turned by 90 + 30 =
      // 120 degrees.
      robot->transform().SetPositionAndRotation({10.0f * i, 0.0f, 0.0f}, Euler(0.0f, 90.0f, 0.0f));
      GameObject* spawn = e.CreateObject("CarSpawn", &robot->transform());
      spawn->transform().SetLocalPosition({0.0f, 0.0f, 3.0f});
      spawn->transform().SetLocalRotation(Euler(0.0f, 30.0f, 0.0f));
      AddHealth(*robot);
      robot->SetActive(i == player - 1);
      GameObject* car = e.CreateObject("PlayerCar" + n);
      GameObject* back = e.CreateObject("TurnBack", &car->transform());
      // Every vehicle gets this child, 2 behind it and turned by 45 degrees, though only the first
      // one turns back there. For the others it shows that the child is ignored.
      back->transform().SetLocalPosition({0.0f, 0.0f, -2.0f});
      back->transform().SetLocalRotation(Euler(0.0f, 45.0f, 0.0f));
      GameObject* barrel = e.CreateObject("Launcher", &car->transform());
      barrel->AddComponent<WeaponLauncher>()->Missile = bullet;
      car->AddComponent<WeaponController>();
      AddHealth(*car);
      car->SetActive(false);
      GameObject* model = e.CreateObject("Transformation" + n);
      // The four lists run in parallel: one index means the same character in each, so they have
      // to be filled together.
      t._Animator.push_back(model->AddComponent<Animator>());
      model->SetActive(false);
      t.RoboPlayer.push_back(robot);
      t.CarsPlayer.push_back(car);
      t.Animation.push_back(model);
    }
  }
  // The record is static and would otherwise outlast the garage.
  ~Garage() { SaveData::Instance.reset(); }

  void AddHealth(GameObject& form) { form.AddComponent<PlayerHealth>()->healthSlider = bar; }
  GameObject& Robot(int i) const { return *spider->RoboPlayer[i]; }
  GameObject& Car(int i) const { return *spider->CarsPlayer[i]; }
  GameObject& Model(int i) const { return *spider->Animation[i]; }
  PlayerHealth& Health(GameObject& form) const { return *form.GetComponent<PlayerHealth>(); }
  // Null when the map follows nothing.
  const Transform* MapTarget() const { return spider->Map->target.Get(); }
  bool Button(const Ref<GameObject>& b) const { return b->activeSelf(); }

  Image* bar;
  TransformationSpider* spider;
};

TEST(Transformation, SetUpReadiesTheRobotForm) {
  Garage g(2);
  g.Frame();
  EXPECT_FALSE(GameManager::Instance().Jet);
  // Player 2 is at index 1, so a mix-up of number and index would show here.
  EXPECT_EQ(g.MapTarget(), &g.Robot(1).transform());
  EXPECT_EQ(g.spider->MyCurrentPlayer.Get(), &g.Robot(1));
  EXPECT_TRUE(Hidden(*g.spider->CarControls));
  EXPECT_FALSE(g.Button(g.spider->RebotButton));
  EXPECT_TRUE(g.Button(g.spider->CarButton));
}

TEST(Transformation, ACharacterWithoutAVehicleHasNoChange) {
  // Player 4 gives index 3, one past the last character, and player 5 lies further out still.
  for (int player : {4, 5}) {
    SCOPED_TRACE(player);
    Garage g(player);
    g.Frame();
    EXPECT_EQ(g.MapTarget(), nullptr);
    EXPECT_FALSE(g.spider->MyCurrentPlayer);
    EXPECT_FALSE(g.Button(g.spider->CarButton)) << "a button that would do nothing is not shown";
    g.spider->RebotToCar();
    g.spider->CarToRobot();
    // Longer than a change takes, so a change begun by mistake would have shown its vehicle by
    // now.
    g.Seconds(2.5);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(g.Car(i).activeSelf() || g.Model(i).activeSelf());
    EXPECT_FALSE(GameManager::Instance().Jet);
  }
}

TEST(Transformation, RobotToVehicleTakesTwoSecondsAndHandsEverythingOver) {
  Garage g(1);
  g.Frame();
  // Set on the bar and not on the robot's own health, so the 35 found on the vehicle later must
  // have been read from the bar.
  g.bar->SetFillAmount(0.35f);  // the robot took damage
  g.spider->RebotToCar();
  // During the change only the model shows, both buttons are hidden, the robot's controls too.
  EXPECT_TRUE(GameManager::Instance().Jet);
  EXPECT_TRUE(g.Model(0).activeSelf());
  // The model takes the robot's place before the robot is hidden from view.
  EXPECT_TRUE(Near(g.Model(0).transform().position(), g.Robot(0).transform().position()));
  EXPECT_TRUE(g.spider->_Animator[0]->ConsumeTrigger("Reverse"));
  EXPECT_FALSE(g.Robot(0).activeSelf() || g.Car(0).activeSelf());
  EXPECT_FALSE(g.Button(g.spider->CarButton) || g.Button(g.spider->RebotButton));
  EXPECT_TRUE(Hidden(*g.spider->RoboControls));
  // The checks at 1.9 and 2.1 seconds enclose the length of the change.
  g.Seconds(1.9);
  EXPECT_FALSE(g.Car(0).activeSelf());
  // The weapon is handed over together with the vehicle, not at the start of the change.
  EXPECT_FALSE(g.spider->MyWeapon);

  g.Seconds(0.2);
  GameObject& car = g.Car(0);
  ASSERT_TRUE(car.activeSelf());
  // The robot is inactive now, but its child still gives the place and direction to compare with.
  const Transform& spawn = *g.Robot(0).transform().GetChild(0);
  EXPECT_TRUE(Near(car.transform().position(), spawn.position()));
  EXPECT_NEAR(car.transform().eulerAngles().y, spawn.eulerAngles().y, 0.01f);
  EXPECT_FALSE(g.Model(0).activeSelf());
  EXPECT_TRUE(g.Button(g.spider->RebotButton));
  EXPECT_FALSE(g.Button(g.spider->CarButton));
  EXPECT_EQ(g.MapTarget(), &car.transform());
  EXPECT_EQ(g.spider->MyWeapon.Get(), car.GetComponent<WeaponController>());
  EXPECT_FALSE(g.spider->RoboCamera->activeSelf());
  EXPECT_TRUE(g.spider->CarCamera->activeSelf());
  EXPECT_EQ(g.spider->MyCurrentPlayer.Get(), &car);
  EXPECT_NEAR(g.Health(car).currentHealth(), 35.0f, 1e-3f) << "read from the bar";
  EXPECT_TRUE(Shown(*g.spider->CarControls));
  // The flag went up when the change began and stays up while the vehicle is in play.
  EXPECT_TRUE(GameManager::Instance().Jet);
}

TEST(Transformation, BackToRobotFollowsTheModelsPlaceButKeepsTheRobotsFacing) {
  // The first vehicle turns back at its first child, the others at their own origin.
  for (int player : {1, 2, 3}) {
    SCOPED_TRACE(player);
    Garage g(player);
    const int i = player - 1;
    g.Frame();
    g.spider->RebotToCar();
    g.Seconds(2.1);
    GameObject& car = g.Car(i);
    car.transform().SetPositionAndRotation({40.0f, 0.0f, 25.0f}, Euler(0.0f, 180.0f, 0.0f));  // driven away
    // Noted while the robot is hidden. It is still 90 degrees, unlike the vehicle's 180, so the
    // two cannot be confused later.
    const float facing = g.Robot(i).transform().eulerAngles().y;
    // 100 - 40 leaves 60, which the robot must take over from the bar.
    g.Health(car).DamageGot(40.0f);  // the bar now reads 0.6
    g.spider->CarToRobot();
    // With the vehicle at (40, 0, 25) and turned by 180 degrees, the child 2 behind it lies at
    // (40, 0, 27), turned by 225. The other two vehicles use (40, 0, 25) and 180.
    const Transform& from = i == 0 ? *car.transform().GetChild(0) : car.transform();
    const Vec3 turnBack = from.position();
    EXPECT_TRUE(Near(g.Model(i).transform().position(), turnBack));
    EXPECT_NEAR(g.Model(i).transform().eulerAngles().y, from.eulerAngles().y, 0.01f);
    EXPECT_TRUE(g.spider->_Animator[i]->ConsumeTrigger("Frwd"));
    // The flag drops as soon as the way back begins, not when the robot appears.
    EXPECT_FALSE(GameManager::Instance().Jet);
    EXPECT_FALSE(car.activeSelf());
    EXPECT_TRUE(Hidden(*g.spider->CarControls));
    EXPECT_FALSE(g.Button(g.spider->CarButton) || g.Button(g.spider->RebotButton));

    g.Seconds(2.1);
    GameObject& robot = g.Robot(i);
    ASSERT_TRUE(robot.activeSelf());
    // The robot moves to where the model stood; only its direction is its own.
    EXPECT_TRUE(Near(robot.transform().position(), turnBack));
    EXPECT_NEAR(robot.transform().eulerAngles().y, facing, 0.01f);
    EXPECT_NEAR(g.Health(robot).currentHealth(), 60.0f, 1e-3f);
    EXPECT_TRUE(g.Button(g.spider->CarButton));
    EXPECT_TRUE(g.spider->RoboCamera->activeSelf());
    EXPECT_FALSE(g.spider->CarCamera->activeSelf());
    EXPECT_EQ(g.MapTarget(), &robot.transform());
    EXPECT_EQ(g.spider->MyCurrentPlayer.Get(), &robot);
    EXPECT_TRUE(Shown(*g.spider->RoboControls));
    EXPECT_FALSE(g.Model(i).activeSelf());
  }
}

TEST(Transformation, ASecondCallDuringAChangeOrForTheFormInPlayIsRefused) {
  Garage g(1);
  g.Frame();
  g.spider->CarToRobot();  // already a robot
  EXPECT_FALSE(g.Model(0).activeSelf());
  EXPECT_TRUE(g.Robot(0).activeSelf());
  g.spider->RebotToCar();
  g.Seconds(1.0);
  // Both calls come halfway through the change and must neither restart nor reverse it.
  g.spider->RebotToCar();
  g.spider->CarToRobot();
  // Makes 2.1 seconds since the first call. A change restarted at 1.0 would need until 3.0, and
  // the vehicle would still be missing here.
  g.Seconds(1.1);
  EXPECT_TRUE(g.Car(0).activeSelf());
  EXPECT_FALSE(g.Robot(0).activeSelf() || g.Model(0).activeSelf());
  EXPECT_TRUE(GameManager::Instance().Jet);
}

TEST(Transformation, AnEmptyBarEndsTheLevelWhenTheNewFormAppears) {
  Garage g(1);
  g.Frame();
  g.bar->SetFillAmount(0.0f);
  g.spider->RebotToCar();
  g.Seconds(2.1);
  // The vehicle takes its health from the bar when it appears, so an empty bar means it is dead on
  // arrival.
  EXPECT_TRUE(g.Health(g.Car(0)).isDead);
  EXPECT_EQ(GameManager::Instance().GameStatus, std::optional<std::string>("Loose"));
  // The manager is shared between tests, so the status is cleared for the next one.
  GameManager::Instance().GameStatus.reset();
}

TEST(Transformation, FireReachesTheVehiclesWeaponOnly) {
  Garage g(1);
  g.Seconds(0.2);  // nothing fires within the first interval of the game
  g.spider->FuckHim();  // a robot: no weapon of the vehicle yet
  // The argument true lets the search reach into the vehicle, which is still inactive.
  WeaponLauncher& launcher = *g.Car(0).GetComponentInChildren<WeaponLauncher>(true);
  const int ammo = launcher.Ammo;
  g.spider->RebotToCar();
  g.Seconds(2.1);
  g.spider->FuckHim();
  // The count was taken in robot form, so the difference of one is the single shot fired as a
  // vehicle.
  EXPECT_EQ(launcher.Ammo, ammo - 1);
}

TEST(Transformation, RefillForCoins) {
  struct Case {
    int coins;
    float health;
    int coinsAfter;
    float healthAfter;
    const char* panel;  // shown for two seconds, or none
  };
  // The price is 1000 coins: 1000 is just enough and 999 is one short. The last case, with too few
  // coins and full health, shows that health is looked at before the money.
  for (const Case& c : {Case{1000, 99.0f, 0, 100.0f, nullptr}, Case{5000, 30.0f, 4000, 100.0f, nullptr},
                        Case{999, 30.0f, 999, 30.0f, "NotEnoughCash"}, Case{5000, 100.0f, 5000, 100.0f, "HealthFull"},
                        Case{999, 100.0f, 999, 100.0f, "HealthFull"}}) {
    SCOPED_TRACE(c.coins);
    SCOPED_TRACE(c.health);
    Garage g(1);
    g.Frame();
    SaveData::Instance->Coins = c.coins;
    PlayerHealth& h = g.Health(g.Robot(0));
    h.SetCurrentHealth(c.health);
    g.spider->Recover();
    EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfter);
    EXPECT_NEAR(h.currentHealth(), c.healthAfter, 1e-3f);
    // Only a refill that was paid for changes the coins, so the label, the bar and the file are
    // checked just then.
    if (c.coinsAfter != c.coins) {
      EXPECT_EQ(g.spider->TotalCashAmount->text(), std::to_string(c.coinsAfter));
      EXPECT_EQ(g.bar->fillAmount(), 1.0f);
      // A fresh record makes sure that the coins come from the file.
      SaveData::Instance = std::make_shared<SaveData>();
      Orv_SaveLoad::LoadProgress();
      EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfter) << "the payment is saved";
    }
    // Both panels are checked, so the wrong one showing fails too. With no panel named, neither
    // may show.
    for (const Ref<GameObject>* panel : {&g.spider->NotEnoughCash, &g.spider->HealthFull})
      EXPECT_EQ((*panel)->activeSelf(), c.panel && (*panel)->name() == c.panel);
    // Past the two seconds a panel stays up.
    g.Seconds(2.1);
    EXPECT_FALSE(g.spider->NotEnoughCash->activeSelf() || g.spider->HealthFull->activeSelf());
  }
}

TEST(Health, DamageAndGainsShowOnTheBarAndOnlyTheFirstDeathIsReported) {
  Garage g(1);
  g.Frame();
  PlayerHealth& h = g.Health(g.Robot(0));
  h.DamageGot(30.0f);
  EXPECT_NEAR(g.bar->fillAmount(), 0.7f, 1e-4f);
  // 100 - 30 = 70, and 20 more makes 90.
  h.ChangeHealth(20);
  EXPECT_NEAR(h.currentHealth(), 90.0f, 1e-4f);
  EXPECT_NEAR(g.bar->fillAmount(), 0.9f, 1e-4f) << "the bar carries the health: it must not read full";
  h.ChangeHealth(500);
  // 90 + 500 stops at the full 100.
  EXPECT_NEAR(h.currentHealth(), 100.0f, 1e-4f);
  // Sent by name and with a whole number, though the direct calls pass a float; the 150 must still
  // arrive as damage.
  g.Robot(0).SendMessage("DamageGot", Arg(150));  // as a projectile reports it
  EXPECT_TRUE(h.isDead);
  EXPECT_EQ(GameManager::Instance().GameStatus, std::optional<std::string>("Loose"));
  // Two more losses after death, one through each method. Neither may report the lost level again.
  h.DamageGot(10.0f);
  h.ChangeHealth(-10);
  EXPECT_FALSE(g.log().Contains("Game loose being called multiple times !"));
  GameManager::Instance().GameStatus.reset();
}

TEST(Transformation, MissingContentIsReportedNotFollowed) {
  Garage g(2);
  // Keeps only the first vehicle, so the second character has a robot and a model but no entry in
  // this list.
  g.spider->CarsPlayer.resize(1);
  g.Frame();
  g.spider->RebotToCar();
  g.Seconds(2.1);
  // The change is turned down before anything is hidden, so the player is not left without a form.
  EXPECT_TRUE(g.Robot(1).activeSelf());
  EXPECT_FALSE(GameManager::Instance().Jet);
  EXPECT_TRUE(g.log().Contains("character 2 lacks its vehicle"));
}

}  // namespace
