/*
 * Turns the state of a running engine into one ordered JSON object and writes it to a file.
 * DumpState gathers the top-level facts and calls Objects for the scene's objects, Game for the
 * game manager's state and, in the scene GamePlay, Controller for the level controller. Objects
 * first indexes the interface's draw list by object, so that InterfaceState can look up each
 * object's place in it while the objects are walked. Floating-point values pass through Round on
 * their way out, and keys appear in the order they are assigned.
 */
#include "app/dump.h"

#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/persistence/save_data.h"
#include "platform/audio/listener.h"
#include "platform/ui/ui_system.h"
#include "platform/core/engine.h"
#include "platform/io/files.h"
#include "platform/io/json_text.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace app {
namespace {

// Four decimals: enough to read a placement, few enough that float noise does not show.
double Round(double value) {
  // Scaling by 10000 moves the fourth decimal to the units, so 1.23456 becomes 12345.6, then
  // 12346, then 1.2346.
  const double rounded = std::round(value * 10000.0) / 10000.0;
  // A value such as -0.00001 rounds to negative zero, which compares equal to 0.0 and is replaced
  // by the positive one.
  return rounded == 0.0 ? 0.0 : rounded;  // no "-0.0"
}

Json Vector(const rg::Vec3& v) { return Json::array({Round(v.x), Round(v.y), Round(v.z)}); }

// The element's rectangle at the last layout, as [x, y, width, height] in pixels of a
// 1280 x 720 screen with the origin at the top left, whatever the window's size.
Json ScreenRect(const rg::RectTransform& rect, rg::Vec2 screen) {
  // Screen rectangles have their origin at the bottom left, so the top edge is measured down from
  // the screen's height before scaling. On a 2560 x 1440 screen the factor is 0.5: a rectangle
  // from (200, 1240) to (600, 1340) comes out as [100, 50, 200, 50]. A screen with no width or
  // height would mean dividing by zero, so its coordinates are left unscaled.
  const rg::Vec2 reference = rg::UISystem::kDefaultScreenSize;
  const rg::Vec2 to = screen.x > 0.0f && screen.y > 0.0f ? reference / screen : rg::Vec2(1.0f);
  const rg::Rect& r = rect.screenRect();
  return Json::array({Round(r.min.x * to.x), Round((screen.y - r.max().y) * to.y), Round(r.size.x * to.x),
                      Round(r.size.y * to.y)});
}

// Where each drawn element stands in the drawing order of the screen (later on top), and
// whether it takes the pointer there.
struct Drawn {
  int order = 0;
  bool takesPointer = false;
  float opacity = 1.0f;  // the alpha it is drawn with, canvas groups included
};
using DrawnElements = std::unordered_map<const rg::GameObject*, Drawn>;

DrawnElements DrawingOrder(rg::UISystem* interface) {
  DrawnElements drawn;
  // Without an interface system nothing is drawn, and the empty map makes InterfaceState leave out
  // the drawing keys.
  if (!interface) return drawn;
  const std::vector<rg::DrawItem>& list = interface->DrawList();
  // The order is the index in the whole list, so items whose graphic is gone leave holes in the
  // numbering. An object with several items keeps its last one: drawn at 3 and 7, it is reported
  // at 7.
  for (size_t i = 0; i < list.size(); ++i)
    if (const rg::Graphic* graphic = list[i].graphic.Get())
      drawn[&graphic->gameObject()] = {static_cast<int>(i), list[i].takesPointer, list[i].color.a};
  return drawn;
}

// Writes a key only when the object has the matching component or draw item, so a missing key
// means "does not apply" rather than zero or false. The result is an empty object for anything
// that is not part of the interface.
Json InterfaceState(const rg::GameObject& go, rg::Vec2 screen, const DrawnElements& drawn) {
  Json ui = Json::object();
  // Before its first layout an element has no meaningful rectangle, so the key is left out.
  if (auto* rect = go.GetComponent<rg::RectTransform>(); rect && rect->laidOut()) ui["rect"] = ScreenRect(*rect, screen);
  if (const auto it = drawn.find(&go); it != drawn.end()) {
    ui["draw"] = it->second.order;
    ui["takesPointer"] = it->second.takesPointer;
    ui["opacity"] = Round(it->second.opacity);
  }
  if (auto* text = go.GetComponent<rg::Text>()) ui["text"] = text->text();
  if (auto* image = go.GetComponent<rg::Image>()) ui["fillAmount"] = Round(image->fillAmount());
  if (auto* button = go.GetComponent<rg::Button>()) ui["interactable"] = button->interactable();
  if (auto* toggle = go.GetComponent<rg::Toggle>()) {
    ui["isOn"] = toggle->isOn();
    // Button, toggle and slider share this key. On an object with more than one of them the first
    // in that order decides, and later ones do not overwrite it.
    if (!ui.contains("interactable")) ui["interactable"] = toggle->interactable();
  }
  if (auto* slider = go.GetComponent<rg::Slider>()) {
    ui["value"] = Round(slider->value());
    if (!ui.contains("interactable")) ui["interactable"] = slider->interactable();
  }
  if (auto* group = go.GetComponent<rg::CanvasGroup>()) ui["alpha"] = Round(group->alpha);
  return ui;
}

Json Objects(const rg::Engine& engine) {
  rg::UISystem* interface = engine.FindSystem<rg::UISystem>();
  // The default size equals the reference size in ScreenRect, so without an interface system the
  // scale is 1.
  const rg::Vec2 screen = interface ? interface->screenSize() : rg::UISystem::kDefaultScreenSize;
  const DrawnElements drawn = DrawingOrder(interface);
  Json objects = Json::array();
  engine.ForEachObject([&](rg::GameObject& go) {
    Json o = Json::object();
    o["path"] = go.Path();
    o["name"] = go.name();
    o["tag"] = go.tag();
    o["layer"] = go.layer();
    o["activeSelf"] = go.activeSelf();
    o["activeInHierarchy"] = go.activeInHierarchy();
    o["position"] = Vector(go.transform().position());
    o["rotation"] = Vector(go.transform().eulerAngles());
    // What the object is made of, by type name in the order added, so that what a level uses
    // can be read from outside. Every object has its transform; the list names the rest.
    Json types = Json::array();
    // Compared by address, so whichever component serves as the object's transform is skipped,
    // whatever its type.
    for (const auto& component : go.components())
      if (component.get() != &go.transform()) types.push_back(std::string(component->Type().Name()));
    o["components"] = std::move(types);
    if (const auto systems = go.GetComponents<rg::ParticleSystem>(); !systems.empty()) {
      // The count is summed over all particle systems of the object. A 0 therefore means systems
      // with no live particles, while a missing key means no system at all.
      int live = 0;
      for (const rg::ParticleSystem* system : systems) live += system->particleCount();
      o["particles"] = live;
    }
    Json ui = InterfaceState(go, screen, drawn);
    if (!ui.empty()) o["ui"] = std::move(ui);
    objects.push_back(std::move(o));
  });
  return objects;
}

Json Game() {
  const GameManager& g = GameManager::Instance();
  Json game = Json::object();
  game["Initialized"] = g.Initialized;
  game["CurrentLevel"] = g.CurrentLevel;
  game["CurrentPlayer"] = g.CurrentPlayer;
  // An unset status is written as null, which keeps it apart from every real value.
  game["GameStatus"] = g.GameStatus ? Json(*g.GameStatus) : Json(nullptr);
  game["Objectives"] = g.Objectives;
  game["SessionAd"] = g.SessionAd;
  game["Jet"] = g.Jet;
  game["FollowCameraStart"] = g.FollowCameraStart;
  return game;
}

Json Controller(const Orv_GameController& c) {
  Json controller = Json::object();
  controller["currentLevel"] = c.currentLevel;
  controller["FinishCount"] = c.FinishCount;
  controller["LevelTime"] = Round(c.LevelTime);
  controller["TimerPaused"] = c.TimerPaused;
  controller["isTimerEnabled"] = c.isTimerEnabled;
  controller["calNow"] = c.calNow;
  controller["getcoins"] = c.getcoins;
  controller["GameWinDelay"] = Round(c.GameWinDelay);
  controller["GameLooseDelay"] = Round(c.GameLooseDelay);
  controller["PlayableLevels"] = c.PlayableLevels;
  Json levels = Json::array();
  for (const Level_Data& level : c.Levels) {
    Json l = Json::object();
    l["isTimeBased"] = level.isTimeBased;
    l["Minutes"] = level.Minutes;
    l["Seconds"] = level.Seconds;
    l["GiveReward"] = level.GiveReward;
    // Only the number of objectives is written, not what they are.
    l["objectives"] = level.Objectives.size();
    levels.push_back(std::move(l));
  }
  controller["levels"] = std::move(levels);
  return controller;
}

}  // namespace

Json DumpState(const rg::Engine& engine) {
  Json dump = Json::object();
  dump["scene"] = engine.scenes().ActiveSceneName();
  dump["timeScale"] = Round(engine.time().timeScale);
  dump["audioPaused"] = rg::AudioListener::paused();
  // The control a gamepad or the keys would press now, and whether it is shown highlighted.
  const rg::UISystem* ui = engine.FindSystem<rg::UISystem>();
  const rg::GameObject* focused = ui ? ui->lastFocused() : nullptr;
  // The key is present even when nothing has the focus; its value is then null.
  dump["focus"] = focused ? Json(focused->Path()) : Json(nullptr);
  dump["frame"] = engine.time().frameCount;
  dump["time"] = Round(engine.time().time);
  dump["objects"] = Objects(engine);
  dump["game"] = Game();
  // The save is parsed so that it nests as JSON instead of appearing as one quoted string. The
  // last argument turns off exceptions, so text that does not parse cannot end the dump by
  // throwing.
  dump["save"] = SaveData::Instance ? Json::parse(SaveData::Instance->ToJson(), nullptr, false) : Json(nullptr);
  // Readers must expect this key to be missing: it needs both the gameplay scene and a controller
  // found in it.
  if (engine.scenes().ActiveSceneName() == "GamePlay")
    if (const Orv_GameController* controller = GameManager::FindController()) dump["controller"] = Controller(*controller);
  return dump;
}

bool WriteDump(const rg::Engine& engine, const std::string& path, std::string& error) {
  // The whole text is built before the write is called, so a failure while gathering the state
  // leaves an earlier file at this path as it was.
  return rg::WriteFileAtomic(path, rg::JsonText(DumpState(engine), 2) + "\n", &error);
}

}  // namespace app
