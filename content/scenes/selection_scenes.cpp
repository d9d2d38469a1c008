// The level map and the character screen. Objects are named after the fields they fill, so
// that scripts and tests find them by path ("/Canvas/LevelsPanel/3", "/Canvas/PlayBtn").
#include "content/scenes/selection_scenes.h"

#include "content/art/sounds.h"
#include "content/models/model_library.h"
#include "content/scenes/ads_setup.h"
#include "content/scenes/content_components.h"
#include "content/scenes/controls.h"
#include "content/scenes/looks.h"
#include "content/scenes/ui_kit.h"
#include "game/menus/orv_level_pan.h"
#include "game/menus/orv_level_selection.h"
#include "game/menus/orv_player_selection.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"

#include <array>
#include <string>

namespace content {
namespace {

// Sets both the number of buttons built and PlayableLevels, so the two cannot drift apart. In five
// columns, 20 levels make four full rows.
constexpr int kMapLevels = 20;
// The spacing in LevelButton is fitted to this: columns stand 220 apart from x = -440, so the
// fifth is centred at 440. A sixth would be centred at 660, beyond the 640 half-width of the
// reference canvas.
constexpr int kMapColumns = 5;

const rg::Vec4 kSea{0.10f, 0.24f, 0.38f, 1.0f};
const rg::Vec4 kLand{0.22f, 0.42f, 0.24f, 1.0f};
const rg::Vec4 kDesert{0.62f, 0.52f, 0.30f, 1.0f};
const rg::Vec4 kCity{0.40f, 0.42f, 0.48f, 1.0f};
const rg::Vec4 kLockRed{0.70f, 0.12f, 0.12f, 0.92f};
const rg::Vec4 kBarBack{0.15f, 0.17f, 0.22f, 1.0f};
const rg::Vec4 kRobot{0.85f, 0.45f, 0.12f, 1.0f};
const rg::Vec4 kRobotDark{0.30f, 0.32f, 0.36f, 1.0f};

// The view of a scene: the main camera at `at`, turned by `degrees`.
rg::GameObject* MainCamera(rg::Engine& engine, const rg::Vec3& at, const rg::Vec3& degrees) {
  rg::GameObject* view = engine.CreateObject("Main Camera");
  view->SetTag("MainCamera");
  view->transform().SetPosition(at);
  view->transform().SetEulerAngles(degrees);
  view->AddComponent<rg::Camera>();
  return view;
}

// The operation is passed as text, so the compiler does not check it: renaming a method on the
// target means changing the string at each call as well.
void OnClick(rg::Button* button, rg::Component& target, const char* operation) {
  button->onClick.AddCall(target, operation);
}

// Raycasting is off unless asked for, so decoration does not take presses meant for a control
// beneath it. An image that must receive presses itself, such as a level button's face, passes
// true.
rg::Image* Paint(rg::GameObject* object, const rg::Vec4& colour, bool raycast = false) {
  auto* image = object->AddComponent<rg::Image>();
  image->SetColor(colour);
  image->raycastTarget = raycast;
  return image;
}

// A bar that fills from the left inside a dark frame.
rg::Image* FillBar(rg::Engine& engine, const std::string& name, rg::Transform& parent, rg::Vec2 anchor,
                   rg::Vec2 position, rg::Vec2 size, const rg::Vec4& colour) {
  // The frame and the fill have the same size, so the dark frame shows just where the bar is not
  // filled. The plain name goes to the fill, which puts it at a path such as
  // "Speed_BarFrame/Speed_Bar".
  rg::GameObject* frame = kit::Box(engine, name + "Frame", parent, anchor, position, size);
  Paint(frame, kBarBack);
  rg::GameObject* fill = kit::Box(engine, name, frame->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, size);
  rg::Image* bar = Paint(fill, colour);
  // The fill amount is left for the holder of the returned image to set; without the Filled type
  // it would not shorten the bar.
  bar->type = rg::ImageType::Filled;
  bar->fillMethod = rg::FillMethod::Horizontal;
  return bar;
}

// The loading panel of the loading sequence, hidden until a choice is confirmed; it covers
// the screen so that nothing else can be pressed while the next scene loads.
rg::GameObject* LoadingPanel(rg::Engine& engine, rg::Transform& root, rg::Image*& fillBar) {
  rg::GameObject* loading = kit::Panel(engine, "LoadingScreen", root, true);
  // The image exists because the panel is made with its default backdrop. Alpha 1 replaces the
  // 0.86 of kPanel, so the scene does not show through while loading.
  loading->GetComponent<rg::Image>()->SetColor({0.02f, 0.03f, 0.06f, 1.0f});
  kit::Label(engine, "Title", loading->transform(), "Loading...", {0.5f, 0.5f}, {0.0f, 60.0f}, {600.0f, 80.0f}, 48);
  fillBar = FillBar(engine, "FillBar", loading->transform(), {0.5f, 0.5f}, {0.0f, -40.0f}, {700.0f, 36.0f},
                    kit::kAccent);
  loading->SetActive(false);
  return loading;
}

// A character's own model from content/models, turned toward the screens' cameras, which look
// along +z; content without the model logs it and shows a plain body with a head and two arms in
// its place.
rg::GameObject* RobotModel(rg::Engine& engine, const std::string& name, const std::string& modelFile, rg::Transform* parent,
                           const rg::Vec3& at) {
  rg::GameObject* model = engine.CreateObject(name, parent);
  model->transform().SetLocalPosition(at);
  model->transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  if (const ModelDesign* design = engine.System<ModelLibrary>().Model(modelFile)) {
    BuildModel(engine, *design, &model->transform());
    model->SetActive(false);
    return model;
  }
  const struct {
    const char* name;
    rg::Vec3 offset;
    rg::Vec3 size;
    rg::Shape shape;
  } parts[] = {
      {"Torso", {0.0f, 1.2f, 0.0f}, {1.1f, 1.0f, 0.7f}, rg::Shape::Box},
      {"Head", {0.0f, 2.05f, 0.0f}, {0.6f, 0.6f, 0.6f}, rg::Shape::Sphere},
      {"ArmL", {-0.8f, 1.2f, 0.0f}, {0.3f, 1.0f, 0.3f}, rg::Shape::Capsule},
      {"ArmR", {0.8f, 1.2f, 0.0f}, {0.3f, 1.0f, 0.3f}, rg::Shape::Capsule},
      {"Legs", {0.0f, 0.35f, 0.0f}, {0.8f, 0.7f, 0.5f}, rg::Shape::Box},
  };
  for (const auto& part : parts) {
    rg::GameObject* piece = engine.CreateObject(part.name, &model->transform());
    piece->transform().SetLocalPosition(part.offset);
    Look(*piece, part.shape, part.size, part.shape == rg::Shape::Box ? kRobot : kRobotDark);
  }
  model->SetActive(false);
  return model;
}

// The characters' model files, in the roster's order.
constexpr const char* kRosterModels[] = {"rivet", "bulwark", "wasp", "longshot", "goliath"};
static_assert(std::size(kRosterModels) == kRosterSize);

// ---------------------------------------------------------------- level map

// One level's button: the lock mark is its first child, as the map expects, then its number.
rg::Button* LevelButton(rg::Engine& engine, rg::Transform& panel, int level) {
  const int index = level - 1;
  // The grid keeps to the left of the robot that stands at the map's right side.
  const float x = -500.0f + 190.0f * static_cast<float>(index % kMapColumns);
  const float y = 180.0f - 120.0f * static_cast<float>(index / kMapColumns);
  rg::GameObject* object = kit::Box(engine, std::to_string(level), panel, {0.5f, 0.5f}, {x, y}, {120.0f, 84.0f});
  Paint(object, kit::kButton, true);
  auto* button = object->AddComponent<rg::Button>();
  rg::GameObject* lock = kit::Box(engine, "Lock", object->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 84.0f});
  Paint(lock, kLockRed);
  kit::Label(engine, "Text", lock->transform(), "LOCKED", {0.5f, 0.5f}, {0.0f, -22.0f}, {120.0f, 30.0f}, 18);
  kit::Label(engine, "Text", object->transform(), std::to_string(level), {0.5f, 0.5f}, {0.0f, 8.0f}, {120.0f, 60.0f},
             40)
      ->SetColor({0.08f, 0.08f, 0.1f, 1.0f});
  return button;
}

// The map under the buttons: flat regions on a sea, seen from above by the panning camera.
void MapArt(rg::Engine& engine, rg::Transform& root) {
  rg::GameObject* map = engine.CreateObject("Map");
  Look(*map, rg::Shape::Plane, {40.0f, 0.0f, 24.0f}, kSea);
  // The regions lie 0.01 above the sea plane. At the same height the two surfaces would compete
  // for the same depth and flicker.
  const struct {
    const char* name;
    rg::Vec4 colour;
    rg::Vec3 position;
    rg::Vec3 size;
  } regions[] = {
      {"Greenlands", kLand, {-5.0f, 0.01f, 2.5f}, {9.0f, 0.0f, 5.0f}},
      {"DustFlats", kDesert, {5.0f, 0.01f, 2.5f}, {9.0f, 0.0f, 5.0f}},
      {"SteelCity", kCity, {0.0f, 0.01f, -3.2f}, {19.0f, 0.0f, 4.5f}},
  };
  for (const auto& r : regions) {
    rg::GameObject* region = engine.CreateObject(r.name, &map->transform());
    region->transform().SetLocalPosition(r.position);
    Look(*region, rg::Shape::Plane, r.size, r.colour);
  }
  kit::Label(engine, "Title", root, "Choose a mission", {0.5f, 1.0f}, {0.0f, -40.0f}, {700.0f, 60.0f}, 40);
}

}  // namespace

void BuildLevelSelection(rg::Engine& engine) {
  rg::GameObject* canvas = kit::MakeCanvas(engine, "Canvas");
  rg::Transform& root = canvas->transform();
  MapArt(engine, root);

  auto* map = engine.CreateObject("LevelSelection")->AddComponent<Orv_LevelSelection>();
  map->PreviousScene = Scenes::MainMenu;
  map->NextScene = Scenes::PlayerSelection;
  map->Locked = true;
  map->PlayableLevels = kMapLevels;
  map->LoadingSequence = true;

  // The buttons lie on the map: they move and zoom with it as the camera pans and zooms.
  rg::GameObject* levels = kit::Panel(engine, "LevelsPanel", root, true, false);
  levels->AddComponent<MapPinnedPanel>()->mapHeight = 0.0f;
  for (int level = 1; level <= kMapLevels; ++level) LevelButton(engine, levels->transform(), level);
  map->LevelsPanel = levels;

  OnClick(Bind(kit::MakeButton(engine, "BackBtn", root, "Back", {0.0f, 1.0f}, {110.0f, -50.0f}, {190.0f, 56.0f}), "Back"), *map,
          "BackBtn");

  auto* click = engine.CreateObject("ButtonClick")->AddComponent<rg::AudioSource>();
  click->playOnAwake = false;
  click->clip = art::ButtonClick();
  map->ButtonClick = click;

  // The models of the first three characters stand on the map beside the buttons, inside the
  // opening view (seen from above, a tall part shows farther out than its foot); the one played
  // last shows.
  rg::GameObject* holder = engine.CreateObject("Players");
  holder->transform().SetLocalPosition({6.6f, 0.0f, 0.0f});
  for (int i = 1; i <= 3; ++i)
    map->Players.emplace_back(
        RobotModel(engine, "Player" + std::to_string(i), kRosterModels[i - 1], &holder->transform(), {0.0f, 0.0f, 0.0f}));

  rg::Image* fill = nullptr;
  map->LoadingScreen = LoadingPanel(engine, root, fill);
  map->FillBar = fill;

  // The camera looks straight down at the map; dragging and pinching move it.
  rg::GameObject* view = MainCamera(engine, {0.0f, 10.0f, 0.0f}, {90.0f, 0.0f, 0.0f});
  auto* pan = view->AddComponent<Orv_LevelPan>();
  pan->zoomOutMin = 1.0f;
  pan->zoomOutMax = 8.0f;
  pan->mapHeight = 0.0f;

  AddAdManager(engine);
}

// ---------------------------------------------------------------- character screen

namespace {

// One row of the roster, filled by position. The five ratings and the price are all ints, so two
// swapped numbers still compile. Raising kRosterSize without adding a row compiles too, and leaves
// a last entry with a null name and zero values.
struct Character {
  const char* name;
  int speed, handling, acceleration, aiming, power;
  int price;
  bool locked;
};

// The roster: the first robot is free, the others are earned with coins.
constexpr std::array<Character, kRosterSize> kRoster{{
    {"Rivet", 55, 60, 50, 45, 40, 0, false},
    {"Bulwark", 35, 40, 30, 55, 85, 1000, true},
    {"Wasp", 90, 75, 85, 50, 35, 3000, true},
    {"Longshot", 45, 50, 40, 95, 60, 6000, true},
    {"Goliath", 30, 35, 25, 70, 100, 10000, true},
}};

}  // namespace

void BuildPlayerSelection(rg::Engine& engine) {
  rg::GameObject* canvas = kit::MakeCanvas(engine, "Canvas");
  rg::Transform& root = canvas->transform();

  auto* screen = engine.CreateObject("PlayerSelection")->AddComponent<Orv_PlayerSelection>();
  screen->PreviousScene = Scenes::LevelSelection;
  screen->NextScene = Scenes::GamePlay;
  screen->LoadingSequence = true;
  Selection_Elements& ui = screen->Selection_UI;

  kit::Label(engine, "Title", root, "Choose your robot", {0.5f, 1.0f}, {0.0f, -50.0f}, {700.0f, 60.0f}, 40);

  // The balance, top right.
  rg::GameObject* coins = kit::Box(engine, "Coins", root, {1.0f, 1.0f}, {-150.0f, -50.0f}, {260.0f, 60.0f});
  Paint(coins, kit::kPanel);
  ui.TotalcashText = kit::Label(engine, "TotalcashText", coins->transform(), "0", {0.5f, 0.5f}, {0.0f, 0.0f},
                                {240.0f, 56.0f}, 32);
  kit::CoinMark(engine, *ui.TotalcashText.Get());

  // The attributes, on the left.
  // Narrow enough that the browsing controls beside the showroom stand clear of the bars.
  rg::GameObject* attributes = kit::Box(engine, "Attributes", root, {0.0f, 0.5f}, {20.0f, 20.0f}, {300.0f, 360.0f});
  Paint(attributes, kit::kPanel);
  const std::array<std::pair<const char*, rg::Ref<rg::Image>*>, 5> bars{{{"Speed", &ui.Speed_Bar},
                                                                         {"Handling", &ui.Handling_Bar},
                                                                         {"Acceleration", &ui.Acceleration_Bar},
                                                                         {"Aiming", &ui.Aiming_Bar},
                                                                         {"Power", &ui.Power_Bar}}};
  for (size_t i = 0; i < bars.size(); ++i) {
    const float y = 130.0f - 65.0f * static_cast<float>(i);
    kit::Label(engine, std::string(bars[i].first) + "Label", attributes->transform(), bars[i].first, {0.5f, 0.5f},
               {-70.0f, y}, {140.0f, 40.0f}, 20);
    *bars[i].second = FillBar(engine, std::string(bars[i].first) + "_Bar", attributes->transform(), {0.5f, 0.5f},
                              {80.0f, y}, {120.0f, 24.0f}, kit::kAccent);
  }

  // Price and lock, under the showroom.
  rg::GameObject* price = kit::Box(engine, "Price", root, {0.5f, 0.0f}, {0.0f, 190.0f}, {300.0f, 60.0f});
  Paint(price, kit::kPanel);
  ui.CarPriceCoins = kit::Label(engine, "CarPriceCoins", price->transform(), "0", {0.5f, 0.5f}, {0.0f, 0.0f},
                                {280.0f, 56.0f}, 32);
  kit::CoinMark(engine, *ui.CarPriceCoins.Get());
  // Above the tallest robot's head, under the title: the robot it locks stays in full view.
  rg::GameObject* lock = kit::Box(engine, "lockedIndicator", root, {0.5f, 0.5f}, {0.0f, 207.0f}, {200.0f, 60.0f});
  ui.lockedIndicator = Paint(lock, kLockRed);
  kit::Label(engine, "Text", lock->transform(), "LOCKED", {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 60.0f}, 30);

  // Controls.
  rg::Button* prev = kit::MakeButton(engine, "PrevBtn", root, "<", {0.5f, 0.5f}, {-260.0f, 0.0f}, {90.0f, 90.0f});
  OnClick(prev, *screen, "Previous");
  ui.PrevBtn = &prev->gameObject();
  rg::Button* next = kit::MakeButton(engine, "NextBtn", root, ">", {0.5f, 0.5f}, {260.0f, 0.0f}, {90.0f, 90.0f});
  OnClick(next, *screen, "Next");
  ui.NextBtn = &next->gameObject();
  rg::Button* play = kit::MakeButton(engine, "PlayBtn", root, "Play", {0.5f, 0.0f}, {0.0f, 90.0f}, {300.0f, 84.0f});
  OnClick(play, *screen, "PlayLevel");
  ui.PlayBtn = play;
  rg::Button* buy = kit::MakeButton(engine, "buyWithCashBtn", root, "Buy", {0.5f, 0.0f}, {0.0f, 90.0f},
                                    {300.0f, 84.0f});
  OnClick(buy, *screen, "BuyCurrentPlayerWithCashPrice");
  ui.buyWithCashBtn = &buy->gameObject();
  OnClick(Bind(kit::MakeButton(engine, "BackBtn", root, "Back", {0.0f, 1.0f}, {110.0f, -50.0f}, {190.0f, 56.0f}), "Back"), *screen,
          "BackBtn");
  OnClick(kit::MakeButton(engine, "RewardedVideoBtn", root, "Free coins", {1.0f, 0.0f}, {-150.0f, 60.0f},
                          {260.0f, 70.0f}),
          *screen, "MyRewardedVideo");
  rg::Toggle* sound = kit::MakeToggle(engine, "MySounds", root, "Sound", {1.0f, 1.0f}, {-150.0f, -130.0f});
  sound->onValueChanged.AddCall(*screen, "BandBaja");
  ui.MySounds = sound;

  // The coin panel: the balance and the video offer, over the screen.
  rg::GameObject* store = kit::Panel(engine, "CoinPanel", root, true);
  auto* storeSwitch = store->AddComponent<PanelSwitch>();
  kit::Label(engine, "Title", store->transform(), "Coins", {0.5f, 0.5f}, {0.0f, 150.0f}, {600.0f, 70.0f}, 44);
  ui.TotalCashTxtStore = kit::Label(engine, "TotalCashTxtStore", store->transform(), "0", {0.5f, 0.5f},
                                    {0.0f, 60.0f}, {400.0f, 70.0f}, 40);
  OnClick(kit::MakeButton(engine, "VideoBtn", store->transform(), "Watch a video", {0.5f, 0.5f}, {0.0f, -40.0f},
                          {320.0f, 70.0f}),
          *screen, "MyRewardedVideo");
  OnClick(Bind(kit::MakeButton(engine, "CloseBtn", store->transform(), "Close", {0.5f, 0.5f}, {0.0f, -140.0f}), "Back"),
          *storeSwitch, "Hide");
  store->SetActive(false);
  // Beside the balance, not on it.
  OnClick(kit::MakeButton(engine, "CoinsBtn", root, "+", {1.0f, 1.0f}, {-84.0f, -50.0f}, {56.0f, 56.0f}),
          *storeSwitch, "Show");

  // Messages after a purchase; the screen hides them again.
  rg::GameObject* unlocked = kit::Panel(engine, "CarUnlockPnl", root, false);
  kit::Label(engine, "Text", unlocked->transform(), "Robot unlocked!", {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 90.0f},
             52);
  ui.CarUnlockPnl = unlocked;
  rg::GameObject* poor = kit::Panel(engine, "NotEnoughCoinsPnl", root, false);
  kit::Label(engine, "Text", poor->transform(), "Not enough coins", {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 90.0f}, 52);
  ui.NotEnoughCoinsPnl = poor;
  rg::GameObject* noVideo = kit::Panel(engine, "NoVideoPnl", root, false);
  kit::Label(engine, "Text", noVideo->transform(), "No video is available now", {0.5f, 0.5f}, {0.0f, 0.0f},
             {900.0f, 90.0f}, 52);
  ui.NoVideoPnl = noVideo;

  rg::GameObject* exitDialogue = kit::Panel(engine, "ExitDialogue", root, false);
  auto* exitSwitch = exitDialogue->AddComponent<PanelSwitch>();
  kit::Label(engine, "Title", exitDialogue->transform(), "Leave the game?", {0.5f, 0.5f}, {0.0f, 140.0f},
             {900.0f, 80.0f}, 44);
  OnClick(kit::MakeButton(engine, "YesBtn", exitDialogue->transform(), "Leave", {0.5f, 0.5f}, {-130.0f, -60.0f}),
          *screen, "Exit");
  OnClick(Bind(kit::MakeButton(engine, "NoBtn", exitDialogue->transform(), "Stay", {0.5f, 0.5f}, {130.0f, -60.0f}), "Back"),
          *exitSwitch, "Hide");
  screen->ExitDialogue = exitDialogue;

  rg::Image* fill = nullptr;
  ui.LoadingScreen = LoadingPanel(engine, root, fill);
  ui.FillBar = fill;

  // The showroom: one model per character on a turntable; the screen shows one at a time.
  // The showroom is the 3D scene behind the interface, on a dark backdrop.
  MainCamera(engine, {0.0f, 1.8f, -8.0f}, {5.0f, 0.0f, 0.0f})->GetComponent<rg::Camera>()->backgroundColor = {
      0.08f, 0.10f, 0.16f, 1.0f};
  rg::GameObject* showroom = engine.CreateObject("Showroom");
  rg::GameObject* floor = engine.CreateObject("Turntable", &showroom->transform());
  Look(*floor, rg::Shape::Cylinder, {3.0f, 0.1f, 3.0f}, kBarBack);
  for (size_t i = 0; i < kRoster.size(); ++i) {
    const Character& c = kRoster[i];
    PlayerAttributes p;
    p.Name = c.name;
    p.PlayerObject = RobotModel(engine, c.name, kRosterModels[i], &showroom->transform(), {0.0f, 0.0f, 0.0f});
    p.Speed = c.speed;
    p.Handling = c.handling;
    p.Acceleration = c.acceleration;
    p.Aiming = c.aiming;
    p.Power = c.power;
    p.cashPrice = c.price;
    p.Locked = c.locked;
    screen->Players.push_back(std::move(p));
  }

  AddAdManager(engine);
}

}  // namespace content
