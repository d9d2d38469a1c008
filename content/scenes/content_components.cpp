/*
 * Connects scene objects to the game's state by looking at it each frame or by answering a trigger
 * or a button. The finish point reports to the game manager, the fade follows its animator's
 * bools, and the back key drives the exit panel and the level's controller. The chase camera and
 * the pinned panel do their work in LateUpdate, after the frame's movement. The panel also depends
 * on Start, which measures the opening view that later frames are compared with.
 */
#include "content/scenes/content_components.h"

#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/menus/scene_loading.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"

#include <algorithm>

RG_REGISTER(FinishPoint)
RG_REGISTER(PanelSwitch, RG_METHOD(Show), RG_METHOD(Hide))
RG_REGISTER(FadeOverlay)
RG_REGISTER(ChaseCamera)
RG_REGISTER(MapPinnedPanel)
RG_REGISTER(BackKeyExit)

void FinishPoint::OnTriggerEnter(rg::Collider& other) {
  // The body's colliders may sit on its children; the player is the tagged root.
  if (reported || !other.transform().root().gameObject().CompareTag("Player")) return;
  // Set before the report, so that a second collider of the same body, or a second entry, does not
  // complete another objective.
  reported = true;
  GameManager::Instance().TaskComplete();
}

// Running late lets the beacon follow a trigger switched during this frame's updates.
void FinishPoint::LateUpdate() {
  auto* beacon = GetComponent<rg::ShapeRenderer>();
  const auto* trigger = GetComponent<rg::BoxCollider>();
  if (beacon && trigger) beacon->SetEnabled(trigger->enabled());
}

// The component sits on the object it switches, so this is called while that object is inactive;
// whatever calls it has to live elsewhere.
void PanelSwitch::Show() { gameObject().SetActive(true); }
void PanelSwitch::Hide() { gameObject().SetActive(false); }

void FadeOverlay::Update() {
  const rg::Animator* animator = GetComponent<rg::Animator>();
  rg::CanvasGroup* group = GetComponent<rg::CanvasGroup>();
  if (!animator || !group) return;
  // At the default speed of 1.5 a full fade takes about 0.67 seconds. This is scaled time, so the
  // fade stands still while the game is frozen.
  const float step = speed * rg::Time::deltaTime();
  if (animator->GetBool("Out")) group->alpha = std::max(0.0f, group->alpha - step);
  if (animator->GetBool("In")) group->alpha = std::min(1.0f, group->alpha + step);
}

rg::GameObject* ChaseCamera::Target() const {
  // Looked for every frame: the tagged objects are visited in place.
  rg::GameObject *body = nullptr, *any = nullptr;
  // The visit cannot be cut short, so later objects are passed over once a body is found. The name
  // is tested as a prefix: "PlayerBody2" counts too. The first other active object is kept as the
  // fallback.
  engine().ForEachWithTag("Player", [&](rg::GameObject& player) {
    if (body || !player.activeInHierarchy()) return;
    if (player.name().rfind("PlayerBody", 0) == 0) body = &player;
    else if (!any) any = &player;
  });
  return body ? body : any;
}

void ChaseCamera::LateUpdate() {
  const rg::GameObject* target = Target();
  if (!target) return;
  const rg::Transform& body = target->transform();
  // Only the heading is used, so a car that pitches or rolls does not swing the view with it. At a
  // yaw of 90 the default offset (0, 4, -8) becomes (-8, 4, 0).
  const float yaw = body.eulerAngles().y;
  const rg::Vec3 wanted = body.position() + rg::Euler(0.0f, yaw, 0.0f) * offset;
  // Real time: the view keeps up while the game is paused at time scale 0.
  const float share = 1.0f - std::exp(-catchUp * rg::Time::unscaledDeltaTime());
  rg::Transform& self = transform();
  // The first placement jumps straight to the spot instead of gliding in from wherever the scene
  // put the camera. After that, at the default catchUp, a frame of 0.02 s covers 1 - exp(-0.1),
  // about a tenth of the way; the exponential keeps the pace the same at any frame rate.
  self.SetPosition(placed_ ? rg::Lerp(self.position(), wanted, share) : wanted);
  placed_ = true;
  self.LookAt(body.position() + rg::Vec3(0.0f, lookHeight, 0.0f));
}

// ---------------------------------------------------------------- MapPinnedPanel

namespace {
// Screen pixels per canvas unit; a panel outside any canvas counts one for one.
float CanvasScale(const rg::GameObject& panel, rg::Vec2 screen) {
  const rg::Canvas* canvas = panel.GetComponentInParent<rg::Canvas>();
  return canvas ? canvas->ScaleFor(screen) : 1.0f;
}

rg::Vec2 ReferenceScreen(const rg::GameObject& panel) {
  const rg::Canvas* canvas = panel.GetComponentInParent<rg::Canvas>();
  return canvas ? canvas->referenceResolution : rg::UISystem::kDefaultScreenSize;
}
}  // namespace

// Projects the point and a second one a single map unit to the camera's right, and measures the
// gap between them. 50 pixels at a canvas scale of 2 give 25 units.
std::optional<float> MapPinnedPanel::UnitsPerMapUnit(const rg::Vec3& at, rg::Vec2 screen) const {
  const rg::Camera* camera = rg::Camera::Main(engine());
  if (!camera) return std::nullopt;
  rg::Vec3 across = camera->transform().right();
  // The step has to stay in the flat map, so any tilt of the camera's right is dropped; if nothing
  // is left, there is no direction to measure along.
  across.y = 0.0f;
  if (glm::length(across) < 1e-4f) return std::nullopt;
  const rg::Vec3 from = camera->WorldToScreenPoint(at, screen);
  const rg::Vec3 to = camera->WorldToScreenPoint(at + glm::normalize(across), screen);
  if (from.z <= 0.0f || to.z <= 0.0f) return std::nullopt;  // the map is behind the view
  const float pixels = glm::length(rg::Vec2(to) - rg::Vec2(from));
  // A zero must not get out: Start stores the result as the divisor of every later zoom.
  if (pixels <= 0.0f) return std::nullopt;
  return pixels / CanvasScale(gameObject(), screen);
}

void MapPinnedPanel::Start() {
  const rg::Camera* camera = rg::Camera::Main(engine());
  if (!camera) {
    rg::Log::Warning("MapPinnedPanel: no main camera shows the map; " + gameObject().Path() + " stays where it is laid out");
    return;
  }
  // The opening view at the reference resolution is the one the panel was laid out for.
  const rg::Vec2 screen = ReferenceScreen(gameObject());
  rg::Vec3 origin{0.0f};
  rg::Vec3 direction{0.0f};
  camera->ScreenPointToRay(screen * 0.5f, screen, origin, direction);
  // The ray has to point downwards and meet the map in front of the camera, which also rules out a
  // camera at or below mapHeight. The first test guards the division as well.
  if (direction.y > -1e-4f || (mapHeight - origin.y) / direction.y <= 0.0f) {
    rg::Log::Warning("MapPinnedPanel: the main camera does not look down at the map; " + gameObject().Path() +
                     " stays where it is laid out");
    return;
  }
  // From a height of 20 above a map at 0, with direction.y at -0.5, the distance is -20 / -0.5 =
  // 40 along the ray.
  anchor_ = origin + direction * ((mapHeight - origin.y) / direction.y);
  const std::optional<float> units = UnitsPerMapUnit(anchor_, screen);
  if (!units) return;
  openingUnits_ = *units;
  // Set last, so that every early return above leaves LateUpdate idle and the panel where it was
  // laid out.
  pinned_ = true;
}

void MapPinnedPanel::LateUpdate() {
  auto* rect = GetComponent<rg::RectTransform>();
  const rg::Camera* camera = rg::Camera::Main(engine());
  if (!pinned_ || !rect || !camera) return;
  const rg::Vec2 screen = engine().System<rg::UISystem>().screenSize();
  const std::optional<float> units = UnitsPerMapUnit(anchor_, screen);
  // Without a measure this frame, the panel keeps its last place and size.
  if (!units) return;
  // 25 units at the opening and 50 now give a zoom of 2.
  const float zoom = *units / openingUnits_;
  const rg::Vec2 centre(camera->WorldToScreenPoint(anchor_, screen));
  // Measured from the middle of the screen, so the panel's anchors must be at the canvas centre.
  // On a screen 1600 wide, x = 1000 at a scale of 2 gives (1000 - 800) / 2 = 100.
  rect->SetAnchoredPosition((centre - screen * 0.5f) / CanvasScale(gameObject(), screen));
  transform().SetLocalScale({zoom, zoom, 1.0f});
}

void BackKeyExit::Update() {
  rg::GameObject* panel = ExitPanel.Get();
  if (!panel || !scene_loading::BackKeyPressed()) return;
  // Checked before the toggle, so a visible blocker stops the key from closing the question as
  // well as from opening it.
  for (const rg::Ref<rg::GameObject>& other : Blockers)
    if (const rg::GameObject* shown = other.Get(); shown && shown->activeInHierarchy()) return;
  // Optional: without a controller the panel still opens and closes, but the level is neither
  // frozen nor resumed.
  Orv_GameController* controller = Controller.Get();
  if (panel->activeSelf()) {
    panel->SetActive(false);
    if (controller) controller->ResumeGame();
  } else {
    panel->SetActive(true);
    // The level freezes as for the store; no advert covers the question.
    if (controller) controller->StorePlay();
  }
}
