#include "content/scenes/vehicle_forms.h"

#include "content/art/particle_effects.h"
#include "content/art/sounds.h"
#include "content/models/model_library.h"
#include "content/scenes/character_rigs.h"
#include "content/scenes/content_components.h"
#include "content/scenes/controls.h"
#include "content/scenes/looks.h"
#include "content/scenes/ui_kit.h"
#include "game/characters/follow_camera.h"
#include "game/characters/player_controller.h"
#include "game/characters/player_health.h"
#include "game/characters/spider_man_controller.h"
#include "game/characters/third_person_character.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/vehicles/transformation_spider.h"
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/movers.h"
#include "game/world/spawn.h"
#include "game/world/weapons.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/packages/minimap/minimap.h"
#include "platform/packages/vehicle/car_controller.h"
#include "platform/packages/vehicle/car_user_control.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <string>

RG_REGISTER(PlayerOnlyControl)
RG_REGISTER(WebSight)

void WebSight::LateUpdate() {
  const rg::Transform* view = transform().parent();
  if (!view) return;
  const rg::Vec3 ahead = view->forward();
  const float flat = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
  const float yaw = std::atan2(ahead.x, ahead.z) * rg::kRad2Deg;
  // A positive x angle pitches down: looking up gives a negative one.
  const float pitch = std::min(0.0f, -std::atan2(ahead.y, flat) * rg::kRad2Deg);
  transform().SetEulerAngles({pitch, yaw, 0.0f});
}

void PlayerOnlyControl::Start() {
  if ((GameManager::Instance().CurrentPlayer == player) == except) gameObject().SetActive(false);
}

namespace content {
namespace {

constexpr int kVehicles = 3;
constexpr rg::Vec4 kWheelColor{0.12f, 0.12f, 0.14f, 1.0f};
constexpr rg::Vec4 kShellColor{0.95f, 0.8f, 0.2f, 1.0f};
constexpr rg::Vec4 kMorphColor{0.55f, 0.45f, 0.7f, 1.0f};
constexpr rg::Vec4 kHealthColor{0.85f, 0.2f, 0.2f, 1.0f};
// The chassis rides on its wheels: its box sits this high in the car's own space.
constexpr float kChassisLift = 0.55f;
constexpr float kWebAimRise = 1.5f;

// A child that must come first among its parent's children, whatever other rigs add.
rg::GameObject* FirstChild(rg::Engine& engine, const std::string& name, rg::GameObject& parent, const rg::Vec3& at) {
  rg::GameObject* child = engine.CreateObject(name, &parent.transform());
  child->transform().SetLocalPosition(at);
  child->transform().SetSiblingIndex(0);
  return child;
}

// A one-shot change between the folded (vehicle) and the standing (robot) shape: "Reverse"
// folds the robot into its vehicle, "Frwd" unfolds the vehicle into its robot; both take the
// change's two seconds.
std::shared_ptr<const rg::AnimatorController> Morph(const ModelLibrary& library) {
  {
    auto clip = [&](const char* name) {
      auto c = library.Clip("morph", name);
      if (c && c->length == TransformationSpider::kChangeTime) return c;
      if (c) rg::Log::Error("Vehicle forms: the clip '" + std::string(name) + "' must last the change's two seconds");
      auto still = std::make_shared<rg::AnimationClip>();
      still->name = name;
      still->length = TransformationSpider::kChangeTime;
      return std::shared_ptr<const rg::AnimationClip>(still);
    };
    auto c = std::make_shared<rg::AnimatorController>();
    c->parameters = {{"Frwd", rg::ParameterType::Trigger}, {"Reverse", rg::ParameterType::Trigger}};
    rg::AnimatorLayer base{"Base Layer", {}, "Still", {}};
    base.states.push_back({"Still", rg::Motion::Clip(clip("Still"))});
    base.states.push_back({"Fold", rg::Motion::Clip(clip("Fold"))});
    base.states.push_back({"Unfold", rg::Motion::Clip(clip("Unfold"))});
    base.transitions = {{"", "Fold", {{"Reverse", rg::ConditionMode::If}}, false, 1.0f, 0.0f},
                        {"", "Unfold", {{"Frwd", rg::ConditionMode::If}}, false, 1.0f, 0.0f}};
    c->layers.push_back(base);
    return c;
  }
}

struct FormModels {
  const char* robot;
  const char* car;
};
constexpr FormModels kFormModels[kVehicles] = {{"rivet", "car1"}, {"bulwark", "car2"}, {"wasp", "car3"}};

class VehicleFormsBuilder {
 public:
  VehicleFormsBuilder(rg::Engine& engine, Orv_GameController& c) : engine_(engine), c_(c) {}

  void Build() {
    rg::GameObject* canvas = engine_.Find("Canvas");
    if (!canvas) {
      rg::Log::Error("Vehicle forms: the gameplay scene has no Canvas; the forms are left out");
      return;
    }
    // Beneath every panel of the scene: the briefing, pause and result panels cover the
    // vehicle and health controls as they cover the rest of the heads-up display.
    rg::GameObject* hud = kit::Panel(engine_, "VehicleHud", canvas->transform(), true, false);
    hud->transform().SetSiblingIndex(0);
    root_ = &hud->transform();
    spider_ = engine_.CreateObject("TransformationController")->AddComponent<TransformationSpider>();
    BuildHealth();
    BuildControls();
    BuildCameras();
    BuildTemplates();
    for (size_t i = 0; i < c_.PlayerBody.size(); ++i)
      if (rg::GameObject* body = c_.PlayerBody[i].Get()) AddHealth(*body);
    for (int i = 0; i < kVehicles; ++i) BuildForm(i);
    BuildClimber();
  }

 private:
  void AddHealth(rg::GameObject& form) {
    form.AddComponent<PlayerHealth>()->healthSlider = spider_->PlayerSlider;
    form.AddComponent<HitSense>();  // the heads-up display marks where its hits come from
  }

  // ---- interface

  void BuildHealth() {
    rg::GameObject* frame = kit::Box(engine_, "HealthBar", *root_, {0.0f, 1.0f}, {170.0f, -125.0f}, {300.0f, 30.0f});
    frame->AddComponent<rg::Image>()->SetColor(kit::kPanel);
    rg::GameObject* fill = kit::Box(engine_, "PlayerSlider", frame->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {292.0f, 22.0f});
    auto* bar = fill->AddComponent<rg::Image>();
    bar->SetColor(kHealthColor);
    bar->type = rg::ImageType::Filled;
    bar->fillMethod = rg::FillMethod::Horizontal;
    bar->raycastTarget = false;
    bar->SetFillAmount(1.0f);
    spider_->PlayerSlider = bar;
    // The balance the refill draws on is the one the heads-up display shows.
    spider_->TotalCashAmount = c_.Game_Elements.TotalCoins;
    if (!spider_->TotalCashAmount) rg::Log::Error("Vehicle forms: no TotalCoins text shows the balance");
    OnClick(Bind(kit::MakeButton(engine_, "RefillBtn", *root_, "Refill: 1000", {0.0f, 1.0f}, {490.0f, -115.0f}, {200.0f, 50.0f}),
                 "Refill"),
            *spider_, "Recover");
    spider_->NotEnoughCash = Notice("NotEnoughCash", "not enough coins");
    spider_->HealthFull = Notice("HealthFull", "health already full");

    // Top right, under the sound and pause controls and above the actions: clear of the robot,
    // which the aiming camera puts at the lower left.
    rg::GameObject* map = kit::Box(engine_, "Minimap", *root_, {1.0f, 1.0f}, {-20.0f, -125.0f}, {200.0f, 200.0f});
    auto* face = map->AddComponent<rg::Image>();
    face->SetColor({0.1f, 0.15f, 0.12f, 0.7f});
    face->raycastTarget = false;
    spider_->Map = map->AddComponent<rg::Minimap>();
  }

  rg::GameObject* Notice(const char* name, const char* text) {
    rg::GameObject* panel = kit::Box(engine_, name, *root_, {0.5f, 0.5f}, {0.0f, 120.0f}, {420.0f, 80.0f});
    panel->AddComponent<rg::Image>()->SetColor(kit::kPanel);
    kit::Label(engine_, "Text", panel->transform(), text, {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 80.0f}, 30);
    panel->SetActive(false);
    return panel;
  }

  // A control set: the whole screen, drawn and taking touches only while its form is in play.
  rg::CanvasGroup* ControlSet(const char* name) {
    rg::GameObject* set = kit::Panel(engine_, name, *root_, true, false);
    return set->AddComponent<rg::CanvasGroup>();
  }

  void BuildControls() {
    // The robot's own controls are the robot form's set: they go while a car is in play.
    rg::GameObject* robot = engine_.FindByPath("/Canvas/RobotControls");
    if (!robot) rg::Log::Error("Vehicle forms: no /Canvas/RobotControls to hide while a car is in play");
    if (robot) {
      rg::CanvasGroup* group = robot->GetComponent<rg::CanvasGroup>();
      spider_->RoboControls = group ? group : robot->AddComponent<rg::CanvasGroup>();
    } else {
      spider_->RoboControls = ControlSet("RoboControls");
    }
    rg::CanvasGroup* car = ControlSet("CarControls");
    spider_->CarControls = car;
    // Where the robot's fire button is: the robot's controls are gone while a car is in play.
    OnClick(Bind(kit::MakeButton(engine_, "FireBtn", car->transform(), "Fire", {1.0f, 0.0f}, {-110.0f, 110.0f}, {120.0f, 120.0f}),
                 "Fire"),
            *spider_, "FuckHim");
    rg::Button* toCar = Bind(kit::MakeButton(engine_, "CarButton", *root_, "Car", {1.0f, 0.0f}, {-560.0f, 70.0f}, {150.0f, 64.0f}), "Car");
    OnClick(toCar, *spider_, "RebotToCar");
    spider_->CarButton = &toCar->gameObject();
    rg::Button* toRobot =
        Bind(kit::MakeButton(engine_, "RebotButton", *root_, "Robot", {1.0f, 0.0f}, {-560.0f, 70.0f}, {150.0f, 64.0f}), "Car");
    OnClick(toRobot, *spider_, "CarToRobot");
    spider_->RebotButton = &toRobot->gameObject();
  }

  // ---- cameras

  void BuildCameras() {
    // The robots' rig: the root of whatever carries the main camera.
    for (rg::GameObject* tagged : engine_.FindGameObjectsWithTag("MainCamera")) {
      robotRig_ = &tagged->transform().root().gameObject();
      robotView_ = &tagged->transform();
      break;
    }
    if (!robotRig_) rg::Log::Error("Vehicle forms: no camera tagged MainCamera to hand over from");
    spider_->RoboCamera = robotRig_;
    rg::GameObject* rig = engine_.CreateObject("CarCamera");
    rig->SetTag("MainCamera");
    rig->AddComponent<rg::Camera>();
    auto* follow = rig->AddComponent<ChaseCamera>();
    follow->offset = {0.0f, 5.0f, -10.0f};  // a car is longer and faster than a robot
    follow->lookHeight = 1.0f;
    rig->SetActive(false);
    spider_->CarCamera = rig;
  }

  // ---- vehicles

  // The car gun's shell: a fast round that bursts on contact and hurts what stands near.
  void BuildTemplates() {
    shell_ = engine_.CreateObject("CarShell");
    shell_->SetActive(false);
    shell_->AddComponent<rg::SphereCollider>()->SetRadius(0.15f);
    shell_->AddComponent<rg::Rigidbody>()->SetMass(1.0f);
    world::MakeProjectile(*shell_);
    auto* damage = shell_->AddComponent<Damage>();
    damage->Explosive = true;
    damage->ExplosionRadius = 4.0f;
    // Where the shell bursts: a small blast with its sound.
    rg::GameObject* burst = engine_.CreateObject("ShellBurst");
    burst->SetActive(false);
    art::ExplosionBurst(*burst, 0.8f);
    burst->AddComponent<Explosion>()->Sounds = {art::Explosion()};
    damage->Effect = burst;
    art::TracerGlow(*shell_);
    shell_->AddComponent<MoverBullet>()->Speed = 60.0f;
    Look(*shell_, rg::Shape::Sphere, rg::Vec3(0.3f), kShellColor);
  }

  void BuildForm(int i) {
    const std::string n = std::to_string(i + 1);
    rg::GameObject* robot = i < static_cast<int>(c_.PlayerBody.size()) ? c_.PlayerBody[i].Get() : nullptr;
    rg::GameObject* car = i < static_cast<int>(c_.PlayerCars.size()) ? c_.PlayerCars[i].Get() : nullptr;
    if (!robot || !car) {
      rg::Log::Error("Vehicle forms: character " + n + " lacks its PlayerBody or PlayerCar");
      return;
    }
    // The car appears where the robot stood, dropped onto its wheels.
    FirstChild(engine_, "VehicleSpawn", *robot, {0.0f, 0.6f, 0.0f});
    // The first car turns back into its robot a little behind its middle; the others at their origin.
    if (i == 0) FirstChild(engine_, "RobotSpawn", *car, {0.0f, -0.25f, -0.5f});
    AddHealth(*car);
    if (auto* box = car->GetComponent<rg::BoxCollider>()) box->SetCenter({0.0f, kChassisLift, 0.0f});
    if (auto* look = car->GetComponent<rg::ShapeRenderer>()) look->center = {0.0f, kChassisLift, 0.0f};
    auto* drive = car->AddComponent<rg::CarController>();
    for (int w = 0; w < 4; ++w) {
      // The car's model brings its wheels, each turning about its own x axis (the axle) and
      // steering about its y; a car without them gets plain ones.
      const std::string name = "Wheel" + std::to_string(w + 1);
      rg::Transform* wheel = FindPart(car->transform(), name);
      if (!wheel) {
        wheel = &engine_.CreateObject(name, &car->transform())->transform();
        rg::GameObject* tyre = engine_.CreateObject("Tyre", wheel);
        tyre->transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});  // the cylinder's axis across the car
        const float d = drive->wheelRadius * 2.0f;
        Look(*tyre, rg::Shape::Cylinder, {d, 0.3f, d}, kWheelColor);
      }
      drive->wheelModels[static_cast<size_t>(w)] = wheel;
    }
    car->AddComponent<rg::CarUserControl>();
    rg::GameObject* barrel = engine_.CreateObject("Launcher", &car->transform());
    barrel->transform().SetLocalPosition({0.0f, 1.5f, 2.3f});
    auto* launcher = barrel->AddComponent<WeaponLauncher>();
    launcher->Missile = shell_;
    launcher->IgnoreTag = {"Player"};
    launcher->DamageToMyPlayer = 20;
    launcher->InfinityAmmo = true;
    launcher->FireRate = 0.3f;
    launcher->Spread = 0.0f;
    launcher->SoundGun = {art::CannonShot()};
    launcher->KeepShotsReady();  // it wakes with the first change into the car
    auto* voice = barrel->AddComponent<rg::AudioSource>();
    voice->playOnAwake = false;
    voice->spatialBlend = 1.0f;
    Look(*barrel, rg::Shape::Box, {0.25f, 0.25f, 1.2f}, kWheelColor);
    car->AddComponent<WeaponController>();
    drive->Prepare();  // it wakes with the first change into the car

    // The change shows the character's own robot folding into its own car.
    rg::GameObject* model = engine_.CreateObject("Transformation" + n);
    const ModelLibrary& library = engine_.System<ModelLibrary>();
    const ModelDesign* robotModel = library.Model(kFormModels[i].robot);
    const ModelDesign* carModel = library.Model(kFormModels[i].car);
    if (robotModel && carModel) {
      BuildModel(engine_, *robotModel, &model->transform(), "Robot");
      BuildModel(engine_, *carModel, &model->transform(), "Car");
    } else {
      Look(*model, rg::Shape::Box, {1.8f, 1.6f, 2.6f}, kMorphColor);
    }
    // Shown for the two seconds of the fold: sparks fly and the servos whirr each time.
    art::TransformSparks(*model);
    auto* servos = model->AddComponent<rg::AudioSource>();
    servos->clip = art::ServoWhirr();
    servos->spatialBlend = 1.0f;
    auto* animator = model->AddComponent<rg::Animator>();
    animator->SetController(Morph(library));
    animator->applyRootMotion = false;
    animator->Prepare();  // it first plays at the first change, in the middle of the level
    model->SetActive(false);

    // The robot shows its change button only while it walks, not while it aims.
    if (auto* controller = robot->GetComponent<PlayerController>()) controller->TransformBtn = spider_->CarButton;
    spider_->RoboPlayer.push_back(robot);
    spider_->CarsPlayer.push_back(car);
    spider_->Animation.push_back(model);
    spider_->_Animator.push_back(animator);
  }

  // ---- the climber

  void BuildClimber() {
    rg::GameObject* body = kClimber <= static_cast<int>(c_.PlayerBody.size()) ? c_.PlayerBody[kClimber - 1].Get() : nullptr;
    if (!body) {
      rg::Log::Error("Vehicle forms: no PlayerBody" + std::to_string(kClimber) + " to climb walls");
      return;
    }
    FirstChild(engine_, "WallProbe", *body, {0.0f, 1.0f, 0.0f});
    auto* spider = body->AddComponent<SpiderManController>();
    // The rig looks at the climber's chest, so a web cast from the rig itself would always
    // strike the climber first. It is cast along the same view from a little above the rig,
    // which clears the climber's head.
    if (robotRig_) {
      rg::GameObject* aim = engine_.CreateObject("WebAim", &robotRig_->transform());
      aim->transform().SetLocalPosition({0.0f, kWebAimRise, 0.0f});
      // Level from the start, before its first late step.
      const auto* follow = robotRig_->GetComponent<FollowCameraPell>();
      aim->transform().SetLocalEulerAngles({follow ? -follow->Angle : 0.0f, 0.0f, 0.0f});
      aim->AddComponent<WebSight>();
      spider->mainCam = aim;
    }
    // The stick walks the climber relative to the view, as it walks the robots.
    if (auto* input = body->GetComponent<ThirdPersonUserControlPell>()) input->m_Cam = robotView_;
    spider->radius = 0.4f;
    spider->frwDistance = 1.5f;
    rg::Button* web = Bind(kit::MakeButton(engine_, "WebBtn", *root_, "Web", {1.0f, 0.0f}, {-110.0f, 200.0f}, {150.0f, 80.0f}), "Web");
    OnClick(web, *spider, "forward");
    // The climber throws its arm with the web, whether or not the web finds a wall.
    if (auto* pose = body->GetComponent<MachinePose>()) {
      OnClick(web, *pose, "Throw");
      pose->leftFootStep = art::FootStep(0);
      pose->rightFootStep = art::FootStep(1);
      if (!body->GetComponent<rg::AudioSource>()) body->AddComponent<rg::AudioSource>()->playOnAwake = false;
    }
    web->gameObject().AddComponent<PlayerOnlyControl>()->player = kClimber;
  }

  static void OnClick(rg::Button* button, rg::Component& target, const char* operation) {
    button->onClick.AddCall(target, operation);
  }

  rg::Engine& engine_;
  Orv_GameController& c_;
  rg::Transform* root_ = nullptr;
  TransformationSpider* spider_ = nullptr;
  rg::GameObject* robotRig_ = nullptr;
  rg::Transform* robotView_ = nullptr;
  rg::GameObject* shell_ = nullptr;
};

}  // namespace

void BuildVehicleForms(rg::Engine& engine, Orv_GameController& controller) {
  VehicleFormsBuilder(engine, controller).Build();
}

}  // namespace content
