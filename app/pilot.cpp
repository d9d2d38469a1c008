#include "app/pilot.h"

#include "content/scenes/enemy_content.h"
#include "content/scenes/prop_content.h"
#include "game/characters/player_health.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/shape_renderer.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {
namespace {

// Where the controls are on the gameplay screen.
constexpr const char* kBriefing = "/Canvas/StartingPanel";
constexpr const char* kBriefingText = "/Canvas/StartingPanel/Briefing";
constexpr const char* kSkip = "/Canvas/StartingPanel/SkipBtn";
constexpr const char* kOkay = "/Canvas/StartingPanel/OkayBtn";
constexpr const char* kWon = "/Canvas/LevelComplete";
constexpr const char* kWonAll = "/Canvas/FinalComplete";
constexpr const char* kLost = "/Canvas/LevelFailed";
constexpr const char* kPauseMenu = "/Canvas/PauseMenu";
constexpr const char* kResume = "/Canvas/PauseMenu/ResumeBtn";
constexpr const char* kStore = "/Canvas/StorePanel";
constexpr const char* kCloseStore = "/Canvas/StorePanel/CloseBtn";
constexpr const char* kLevelText = "/Canvas/CurrentLevelTxt";
constexpr const char* kCoins = "/Canvas/TotalCoins";
constexpr const char* kLevelCoins = "/Canvas/LevelRewardPnl/LevelCoins";
constexpr const char* kTimer = "/Canvas/Timer";
constexpr const char* kTimerText = "/Canvas/Timer/Timer_txt";
constexpr const char* kHealth = "/Canvas/VehicleHud/HealthBar/PlayerSlider";
constexpr const char* kRefill = "/Canvas/VehicleHud/RefillBtn";
constexpr const char* kToCar = "/Canvas/VehicleHud/CarButton";
constexpr const char* kToRobot = "/Canvas/VehicleHud/RebotButton";
constexpr const char* kAimMode = "/Canvas/RobotControls/FireModeBtn";
constexpr const char* kCrossHair = "/Canvas/RobotControls/CrossHair";
constexpr const char* kStomp = "/Canvas/RobotControls/StompBtn";
constexpr const char* kLessons = "/Canvas/TutorialPanel";

constexpr const char* kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
enum AxisIndex { kHorizontal, kVertical, kLookX, kLookY };

// How the pilot plays. The look's answer to the axes is learnt by feel, as a player learns it:
// a full deflection turns the view a few degrees a frame, and the view follows with a lag, so
// the pilot asks for a tenth of the remaining turn each frame.
constexpr float kLookGain = 1.0f / 35.0f;         // axis per degree still to turn
constexpr float kLookDeafTime = 1.1f;             // the view ignores the look for a moment after aiming starts
constexpr float kFireRange = 40.0f;               // metres: closer than this, a clear view is worth aiming
constexpr float kSupplyHealth = 0.5f;             // share of the bar: worth a detour to a supply box
constexpr float kSupplyDetour = 45.0f;            // metres of walk a supply box is worth
constexpr float kBadlyHurt = 0.3f;                // share of the bar: a supply anywhere is worth the walk
constexpr float kSupplyFarDetour = 150.0f;        // metres, when badly hurt
constexpr int kShotsAtACrate = 8;                 // two break it; more and the shots land elsewhere
constexpr float kStompReach = 4.0f;               // metres: a walker this close is stomped
constexpr float kStompInterval = 3.0f;            // seconds: a stomp and its recovery
constexpr float kShotInterval = 0.25f;            // seconds between presses of the trigger
constexpr float kLowHealth = 0.4f;                // share of the bar: time for a refill
constexpr float kRetreatHealth = 0.25f;           // share of the bar: back off from a fight
constexpr int kRefillPrice = 1000;                // as the refill button says
constexpr float kDriveDistance = 35.0f;           // metres of path: worth the car
constexpr float kCornerReach = 1.2f;              // metres: a path corner this close counts as reached
constexpr float kStuckWindow = 1.5f;              // seconds over which progress is judged
constexpr float kStuckDistance = 1.2f;            // metres: less progress than this is being stuck
constexpr float kClickInterval = 0.4f;            // seconds between two presses of one control
constexpr float kSidestepDistance = 14.0f;        // metres: farther than this, misses call for a step aside
constexpr int kMissesBeforeMoving = 3;            // shots that leave the target's bar as it was

float Flat(const rg::Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
rg::Vec3 FlatDirection(const rg::Vec3& v) {
  const float length = Flat(v);
  return length > 1e-4f ? rg::Vec3(v.x / length, 0.0f, v.z / length) : rg::Vec3(0.0f);
}

// The number a text shows at its start ("4/20" is 4); `fallback` when it shows none.
int LeadingNumber(const std::string& text, int fallback) {
  int value = fallback;
  const char* begin = text.data();
  while (begin < text.data() + text.size() && (*begin == ' ' || *begin == '-')) ++begin;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : fallback;
}

// "MM:SS" in seconds; -1 for anything else.
int ClockSeconds(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return -1;
  const int minutes = LeadingNumber(text.substr(0, colon), -1);
  const int seconds = LeadingNumber(text.substr(colon + 1), -1);
  return minutes < 0 || seconds < 0 ? -1 : minutes * 60 + seconds;
}

std::string Number(float value) {
  if (std::fabs(value) < 0.005f) value = 0.0f;  // no "-0.00"
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

bool IsPartOf(const rg::GameObject& part, const rg::GameObject& whole) {
  return part.transform().IsChildOf(whole.transform());
}

}  // namespace

Pilot::Pilot(rg::Engine& engine, uint64_t seed) : engine_(engine), seed_(seed) {
  // The seed decides which way the pilot first steps round an obstacle.
  unstickSide_ = (seed_ & 1u) ? 1.0f : -1.0f;
}

// ---------------------------------------------------------------- reading the screen

bool Pilot::Shown(const char* path) const {
  const rg::GameObject* object = engine_.FindByPath(path);
  return object && object->activeInHierarchy();
}

// Whether a press on the control would land: it is on screen, takes the pointer and nothing
// covers its centre.
bool Pilot::CanPress(const char* path) const {
  rg::GameObject* object = engine_.FindByPath(path);
  if (!object || !object->activeInHierarchy()) return false;
  const rg::Selectable* control = object->GetComponent<rg::Button>();
  if (!control || !control->IsActiveAndEnabled() || !control->IsInteractable()) return false;
  rg::UISystem& ui = engine_.System<rg::UISystem>();
  ui.Layout();
  const std::optional<rg::Vec2> centre = ui.ScreenCenter(*object);
  if (!centre) return false;
  const rg::GameObject* top = ui.Raycast(*centre);
  if (top && top->transform().IsChildOf(object->transform())) return true;
  // Something lies over the control: remember what, to clear it away.
  if (top) cover_ = top->Path();
  return false;
}

// A panel over the controls (a notice, a tip, a question) is closed with its own button, as a
// player taps "Close" or "Okay" to get back to the game. Buttons that leave the level are never
// pressed.
bool Pilot::DismissCover() {
  if (cover_.empty()) return false;
  const std::string path = cover_;
  cover_.clear();
  // The panel: the covering element's ancestor just under the canvas.
  const size_t second = path.find('/', 1);
  const size_t third = second == std::string::npos ? std::string::npos : path.find('/', second + 1);
  const std::string panelPath = third == std::string::npos ? path : path.substr(0, third);
  rg::GameObject* panel = engine_.FindByPath(panelPath);
  if (!panel || !panel->activeInHierarchy()) return false;
  static constexpr const char* kDismiss[] = {"Close", "Okay", "Ok", "Continue", "Resume", "Skip", "Hide", "Done", "No"};
  for (rg::Button* button : panel->GetComponentsInChildren<rg::Button>()) {
    const std::string& name = button->gameObject().name();
    bool dismisses = false;
    for (const char* word : kDismiss) {
      const size_t n = std::string_view(word).size();
      // "OkBtn" or "CloseButton", not "Nothing" or "Okapi".
      dismisses = dismisses || (name.rfind(word, 0) == 0 && (name.size() == n || std::isupper(static_cast<unsigned char>(name[n]))));
    }
    if (!dismisses) continue;
    const std::string buttonPath = button->gameObject().Path();
    if (!CanPress(buttonPath.c_str())) continue;
    rg::Log::Info("autoplay closes " + panelPath);
    Click(buttonPath.c_str());
    return true;
  }
  return false;
}

void Pilot::Look() {
  now_ = engine_.time().time;
  body_ = nullptr;
  form_ = Form::Changing;
  for (rg::GameObject* candidate : engine_.FindGameObjectsWithTag("Player")) {
    // The form in play carries the health the bar shows; a shot or a prop may share the tag.
    if (!candidate->activeInHierarchy() || candidate->transform().parent() || !candidate->GetComponent<PlayerHealth>())
      continue;
    body_ = candidate;
    form_ = candidate->name().rfind("PlayerCar", 0) == 0 ? Form::Car : Form::Robot;
    break;
  }
  if (form_ != lastForm_) {
    lastForm_ = form_;
    formSince_ = now_;
  }
  aiming_ = Shown(kCrossHair);
  if (const rg::GameObject* bar = engine_.FindByPath(kHealth))
    if (const rg::Image* fill = bar->GetComponent<rg::Image>()) health_ = fill->fillAmount();
  if (const rg::GameObject* coins = engine_.FindByPath(kCoins))
    if (const rg::Text* text = coins->GetComponent<rg::Text>()) coins_ = LeadingNumber(text->text(), coins_);
  if (const rg::GameObject* level = engine_.FindByPath(kLevelText))
    if (const rg::Text* text = level->GetComponent<rg::Text>()) tally_.level = LeadingNumber(text->text(), tally_.level);
  tally_.health = health_;
  tally_.coinsAtEnd = coins_;
  if (Shown(kTimer))
    if (const rg::GameObject* clock = engine_.FindByPath(kTimerText))
      if (const rg::Text* text = clock->GetComponent<rg::Text>())
        if (const int left = ClockSeconds(text->text()); left >= 0) tally_.secondsLeft = left;
  // Until the level shows its number it has not begun, and the panels are not yet sorted.
  if (tally_.level <= 0) return;
  if (started_ && !tally_.decided) tally_.playSeconds = now_ - startedAt_;
  const bool won = Shown(kWon) || Shown(kWonAll);
  if ((won || Shown(kLost)) && !tally_.decided) {
    tally_.decided = true;
    tally_.won = won;
    // The result panel shows what the level paid.
    if (const rg::GameObject* paid = engine_.FindByPath(kLevelCoins))
      if (const rg::Text* text = paid->GetComponent<rg::Text>()) tally_.coinsEarned = LeadingNumber(text->text(), 0);
  }
}

// The beacon of the current objective: the markers of the level being played, of which only the
// current one glows.
bool Pilot::Beacon(rg::Vec3& where) const {
  const rg::GameObject* level = engine_.FindByPath("/Level" + std::to_string(tally_.level));
  if (!level || !level->activeInHierarchy()) return false;
  const rg::Transform& root = level->transform();
  for (int i = 0; i < root.childCount(); ++i) {
    const rg::GameObject& child = root.GetChild(i)->gameObject();
    if (!child.activeInHierarchy() || child.name().rfind("FinishPoint", 0) != 0) continue;
    const rg::ShapeRenderer* glow = child.GetComponent<rg::ShapeRenderer>();
    if (!glow || !glow->IsActiveAndEnabled()) continue;
    where = child.transform().position();
    return true;
  }
  return false;
}

// The enemies still standing: each has its bar over it until it falls, wherever the bars are drawn.
std::vector<Pilot::Enemy> Pilot::VisibleEnemies() const {
  std::vector<Enemy> enemies;
  for (const WorldHealthBar* over : engine_.FindObjectsOfType<WorldHealthBar>()) {
    const rg::GameObject& bar = over->gameObject();
    if (!bar.activeInHierarchy()) continue;
    rg::Transform* target = over->target.Get();
    if (!target || !target->gameObject().activeInHierarchy()) continue;
    const rg::Image* fill = bar.GetComponent<rg::Image>();
    Enemy enemy;
    enemy.object = &target->gameObject();
    enemy.walker = enemy.object->name() == "Robot";
    // Aim at the middle of the machine's body, whatever its shape.
    const rg::Collider* body = enemy.object->GetComponent<rg::Collider>();
    enemy.centre = body && body->enabled() ? target->TransformPoint(body->center())
                                           : target->position() + rg::Vec3(0.0f, 1.0f, 0.0f);
    enemy.health = fill ? fill->fillAmount() : 1.0f;
    enemies.push_back(enemy);
  }
  return enemies;
}

// Whether nothing but the player stands between `from` (on the target) and `to`.
bool Pilot::ClearView(const rg::Vec3& from, const rg::Vec3& to, const rg::GameObject* target) const {
  const rg::Vec3 along = to - from;
  const float distance = glm::length(along);
  if (distance < 1e-3f) return true;
  const rg::Vec3 direction = along / distance;
  // Start outside the target's own body: the ray would strike it first.
  constexpr float kClear = 2.0f;
  if (distance <= kClear) return true;
  rg::RaycastHit hit;
  if (!rg::Physics::Raycast(from + direction * kClear, direction, hit, distance - kClear,
                            rg::Physics::kDefaultRaycastLayers, rg::QueryTriggerInteraction::Ignore))
    return true;
  const rg::Collider* struck = hit.collider();
  if (!struck) return true;
  const rg::GameObject& object = struck->gameObject();
  if (target && IsPartOf(object, *target)) return true;
  return body_ && IsPartOf(object, *body_);
}

// ---------------------------------------------------------------- acting

void Pilot::Click(const char* path) {
  if (now_ < nextClick_) return;
  nextClick_ = now_ + kClickInterval;
  out_.push_back(std::string("click ") + path);
}

void Pilot::Axis(const char* name, float value) {
  int i = 0;
  while (i < 4 && std::string_view(kAxes[i]) != name) ++i;
  if (i == 4) return;
  value = std::clamp(value, -1.0f, 1.0f);
  // A steady hand: small changes of the stick are not worth a new position.
  const float step = i <= kVertical ? 0.1f : 0.02f;
  value = std::round(value / step) * step;
  if (std::fabs(value - held_[i]) < step * 0.5f) return;
  held_[i] = value;
  out_.push_back(std::string("axis ") + name + " " + Number(value));
}

void Pilot::Hold(const char* button, bool held) {
  bool& state = std::string_view(button) == "Jump" ? jumpHeld_ : fireHeld_;
  if (state == held) return;
  state = held;
  out_.push_back(std::string(held ? "press " : "release ") + button);
}

// The stick toward a direction in the world, as the view shows it: up on the stick is where the
// camera looks.
void Pilot::Stick(const rg::Vec3& direction) {
  const rg::Camera* camera = rg::Camera::Main(engine_);
  const rg::Vec3 want = FlatDirection(direction);
  if (!camera || Flat(want) == 0.0f) {
    StopMoving();
    return;
  }
  const rg::Transform& view = camera->transform();
  const bool world = StickIsWorldBound();
  const rg::Vec3 forward = world ? rg::Vec3(0.0f, 0.0f, 1.0f) : FlatDirection(view.forward());
  const rg::Vec3 right = world ? rg::Vec3(1.0f, 0.0f, 0.0f) : FlatDirection(view.right());
  Axis(kAxes[kHorizontal], glm::dot(want, right));
  Axis(kAxes[kVertical], glm::dot(want, forward));
}

// A machine may answer the stick along the world's axes rather than the view's. The pilot tells
// which by feel: over each short stretch it compares where the body went with where either
// reading of the stick would have sent it, and keeps the reading that explains its walk.
void Pilot::LearnTheStick() {
  if (form_ != Form::Robot || aiming_ || !body_) {
    feelFrom_.reset();
    return;
  }
  const rg::Vec3 here = body_->transform().position();
  const rg::Camera* camera = rg::Camera::Main(engine_);
  if (feelFrom_ && now_ - feelAt_ >= 0.5) {
    const rg::Vec3 moved = FlatDirection(here - *feelFrom_);
    if (Flat(here - *feelFrom_) > 0.5f && Flat(feelCamera_) > 0.5f && Flat(feelWorld_) > 0.5f) {
      cameraScore_ += glm::dot(moved, FlatDirection(feelCamera_));
      worldScore_ += glm::dot(moved, FlatDirection(feelWorld_));
    }
    feelFrom_.reset();
  }
  if (!feelFrom_ && camera) {
    const float h = held_[kHorizontal], v = held_[kVertical];
    const rg::Transform& view = camera->transform();
    feelCamera_ = FlatDirection(view.forward()) * v + FlatDirection(view.right()) * h;
    feelWorld_ = rg::Vec3(h, 0.0f, v);
    feelFrom_ = here;
    feelAt_ = now_;
  }
}

bool Pilot::StickIsWorldBound() const { return worldScore_ > cameraScore_ + 1.0f; }

void Pilot::StopMoving() {
  Axis(kAxes[kHorizontal], 0.0f);
  Axis(kAxes[kVertical], 0.0f);
}

void Pilot::StopLooking() {
  Axis(kAxes[kLookX], 0.0f);
  Axis(kAxes[kLookY], 0.0f);
}

// ---------------------------------------------------------------- the way

float Pilot::PathLength(const rg::Vec3& goal) {
  NextCorner(goal);
  float length = 0.0f;
  rg::Vec3 at = body_ ? body_->transform().position() : goal;
  for (const rg::Vec3& corner : path_) {
    length += Flat(corner - at);
    at = corner;
  }
  return length;
}

// Where to head for now on the way to `goal`: the next corner of the walk round the buildings.
rg::Vec3 Pilot::NextCorner(const rg::Vec3& goal) {
  const rg::Vec3 at = body_ ? body_->transform().position() : goal;
  if (Flat(goal - pathGoal_) > 1.0f || now_ - pathAt_ > 1.0 || path_.empty()) {
    path_ = rg::NavMesh::CalculatePath(at, goal);
    pathGoal_ = goal;
    pathAt_ = now_;
    if (path_.empty()) path_ = {goal};  // off the mesh: straight on
  }
  while (path_.size() > 1 && Flat(path_.front() - at) < kCornerReach) path_.erase(path_.begin());
  return path_.front();
}

// ---------------------------------------------------------------- behaviours

void Pilot::Briefing() {
  if (!briefingRead_) {
    if (const rg::GameObject* text = engine_.FindByPath(kBriefingText))
      if (const rg::Text* t = text->GetComponent<rg::Text>(); t && !t->text().empty()) {
        // The typist is still at work; the pilot reads once the skip is offered.
        if (CanPress(kSkip) || CanPress(kOkay)) {
          rg::Log::Info("autoplay reads the briefing as far as it is typed, and skips the rest: " + t->text());
          briefingRead_ = true;
        }
      }
  }
  if (CanPress(kOkay))
    Click(kOkay);
  else if (CanPress(kSkip))
    Click(kSkip);
}

// The tutorial's lesson on screen, by its first word: the pilot does what it says, as a new
// player does, until the next one shows.
bool Pilot::Lesson() {
  const rg::GameObject* panel = engine_.FindByPath(kLessons);
  if (!panel || !panel->activeInHierarchy() || !body_ || form_ == Form::Changing) return false;
  std::string lesson;
  for (int i = 0; i < panel->transform().childCount(); ++i) {
    const rg::GameObject& line = panel->transform().GetChild(i)->gameObject();
    if (!line.activeInHierarchy()) continue;
    if (const rg::Text* text = line.GetComponent<rg::Text>(); text && !text->text().empty()) lesson = text->text();
  }
  auto says = [&lesson](const char* word) { return lesson.rfind(word, 0) == 0; };
  if (says("Move")) {
    // Any open way will do: the walk round the nearest building's corner is on the mesh.
    if (aiming_) {
      LeaveAim();
      return true;
    }
    const rg::Vec3 here = body_->transform().position();
    if (!lessonWalk_) {
      rg::Vec3 far = here + rg::Vec3(0.0f, 0.0f, 8.0f);
      rg::NavMeshHit hit;
      if (rg::NavMesh::SamplePosition(far, hit, 6.0f)) far = hit.position;
      lessonWalk_ = far;
    }
    Travel(*lessonWalk_, false);
    return true;
  }
  lessonWalk_.reset();
  if (says("Aim")) {
    StopMoving();
    if (!aiming_ && CanPress(kAimMode)) {
      Click(kAimMode);
      aimSince_ = now_;
    }
    return true;
  }
  if (says("Fire")) {
    StopMoving();
    if (!aiming_) {
      if (CanPress(kAimMode)) Click(kAimMode);
      return true;
    }
    Hold("FireBullets", true);
    return true;
  }
  if (says("Stomp")) {
    StopMoving();
    if (aiming_) {
      LeaveAim();
      return true;
    }
    if (CanPress(kStomp) && now_ >= nextStomp_) {
      Click(kStomp);
      ++tally_.stomps;
      nextStomp_ = now_ + kStompInterval;
    }
    return true;
  }
  if (says("Change")) {
    StopMoving();
    if (aiming_) {
      LeaveAim();
      return true;
    }
    if (form_ == Form::Robot && CanPress(kToCar) && now_ - formSince_ > 1.0) {
      Click(kToCar);
      ++tally_.carTrips;
    }
    return true;
  }
  // Still typing its first word, or a lesson the pilot has no answer to: play on.
  return false;
}

// Where to head for instead of `aim` so as not to step on a teleport pad on the way: a pad sends
// the robot across the level, often into the thick of a fight, so the pilot walks round the pads
// it can see unless its goal lies on one.
rg::Vec3 Pilot::AroundPads(const rg::Vec3& aim, const rg::Vec3& goal) const {
  const rg::Vec3 here = body_->transform().position();
  const rg::Vec3 along = aim - here;
  const float length = Flat(along);
  if (length < 1e-3f) return aim;
  const rg::Vec3 way = FlatDirection(along);
  constexpr float kPadClearance = 2.8f;  // metres from a pad's middle: its rim and the robot's width
  for (const rg::GameObject* pad : engine_.FindGameObjectsWithTag("TeleportObj")) {
    if (!pad->activeInHierarchy()) continue;
    const rg::Vec3 centre = pad->transform().position();
    if (Flat(goal - centre) < kPadClearance + 1.0f) continue;
    const rg::Vec3 to = centre - here;
    const float ahead = glm::dot(rg::Vec3(to.x, 0.0f, to.z), way);
    if (ahead < -1.0f || ahead > std::min(length, 10.0f) + kPadClearance) continue;
    const rg::Vec3 side(way.z, 0.0f, -way.x);
    const float across = glm::dot(rg::Vec3(to.x, 0.0f, to.z), side);
    if (std::fabs(across) >= kPadClearance) continue;
    // Pass on the side the way already leans to.
    const float pass = across > 0.0f ? -1.0f : 1.0f;
    return rg::Vec3(centre.x, here.y, centre.z) + side * (pass * (kPadClearance + 0.7f)) + way * 0.5f;
  }
  return aim;
}

// Progress is judged over a short window; without it the pilot steps aside and hops.
bool Pilot::Unstick(float moved) {
  if (now_ < unstickUntil_) return true;
  if (now_ - lastPlaceAt_ < kStuckWindow) return false;
  lastPlaceAt_ = now_;
  const rg::Vec3 here = body_->transform().position();
  const float progress = Flat(here - lastPlace_);
  lastPlace_ = here;
  if (progress >= kStuckDistance || moved <= 0.0f) {
    unsticks_ = 0;
    return false;
  }
  ++unsticks_;
  unstickSide_ = -unstickSide_;
  unstickUntil_ = now_ + 0.6 + 0.2 * std::min(unsticks_, 4);
  path_.clear();
  return true;
}

// A nudge away from a wall close beside the way: the walk's corners hug the buildings closer than
// a broad machine can pass, and a body that grinds along a wall barely moves.
rg::Vec3 Pilot::KeepOffWalls(const rg::Vec3& way) const {
  constexpr float kFeel = 1.6f;  // metres to either side
  const rg::Vec3 chest = body_->transform().position() + rg::Vec3(0.0f, 1.0f, 0.0f);
  const rg::Vec3 side(way.z, 0.0f, -way.x);
  rg::Vec3 push(0.0f);
  for (const rg::Vec3& probe : {side, -side, glm::normalize(way + side), glm::normalize(way - side)}) {
    rg::RaycastHit hit;
    if (!rg::Physics::Raycast(chest, probe, hit, kFeel, rg::Physics::kDefaultRaycastLayers,
                              rg::QueryTriggerInteraction::Ignore))
      continue;
    const rg::Collider* struck = hit.collider();
    if (!struck || IsPartOf(struck->gameObject(), *body_) || struck->attachedRigidbody()) continue;
    push -= probe * (1.0f - hit.distance / kFeel);
  }
  return push;
}

void Pilot::Travel(const rg::Vec3& goal, bool mayDrive) {
  if (!body_) return;
  if (form_ == Form::Car) {
    if (now_ < walkUntil_ && now_ - formSince_ > 1.0 && CanPress(kToRobot)) {
      StopMoving();
      Click(kToRobot);
      return;
    }
    Drive(goal);
    return;
  }
  if (aiming_) {
    LeaveAim();
    return;
  }
  Hold("FireBullets", false);
  const rg::Vec3 here = body_->transform().position();
  if (mayDrive && now_ >= carRefusedUntil_ && now_ >= walkUntil_ && now_ - formSince_ > 1.0 && CanPress(kToCar) &&
      PathLength(goal) > kDriveDistance) {
    StopMoving();
    Click(kToCar);
    ++tally_.carTrips;
    carRefusedUntil_ = now_ + 3.0;
    return;
  }
  const rg::Vec3 corner = AroundPads(NextCorner(goal), goal);
  rg::Vec3 direction = corner - here;
  if (Unstick(Flat(direction))) {
    // Sideways to the way, and a hop over what may be low.
    const rg::Vec3 way = FlatDirection(direction);
    direction = rg::Vec3(way.z, 0.0f, -way.x) * unstickSide_ - way * 0.3f;
    Hold("Jump", now_ < unstickUntil_ - 0.4);
  } else {
    Hold("Jump", false);
    direction = FlatDirection(direction) + KeepOffWalls(FlatDirection(direction));
  }
  Stick(direction);
}

// The car steers with the stick as its wheel: left and right turn it, up drives on, down brakes
// and reverses. It turns back into the robot close to where the robot is needed.
void Pilot::Drive(const rg::Vec3& goal) {
  const rg::Transform& car = body_->transform();
  const rg::Vec3 here = car.position();
  const float remaining = Flat(goal - here);
  const rg::Vec3 corner = AroundPads(NextCorner(goal), goal);
  const rg::Vec3 local = rg::Inverse(car.rotation()) * (corner - here);
  const float angle = std::atan2(local.x, local.z) * rg::kRad2Deg;
  float throttle = std::fabs(angle) > 60.0f ? 0.4f : 1.0f;
  float steer = std::clamp(angle / 30.0f, -1.0f, 1.0f);
  if (remaining < 15.0f) throttle = std::min(throttle, 0.5f);
  if (now_ < unstickUntil_) {
    throttle = -0.8f;
    steer = -steer;
  } else if (now_ - lastPlaceAt_ >= kStuckWindow) {
    lastPlaceAt_ = now_;
    const float progress = Flat(here - lastPlace_);
    lastPlace_ = here;
    if (progress < kStuckDistance * 2.0f && now_ - formSince_ > 2.0) {
      unstickUntil_ = now_ + 1.2;
      path_.clear();
      if (++carStucks_ >= 3) {
        // Wedged for good: the robot walks out of it, and the car waits a while.
        carStucks_ = 0;
        walkUntil_ = now_ + 12.0;
        StopMoving();
        if (CanPress(kToRobot)) Click(kToRobot);
        return;
      }
    } else {
      carStucks_ = 0;
    }
  }
  Axis(kAxes[kHorizontal], steer);
  Axis(kAxes[kVertical], throttle);
}

void Pilot::LeaveAim() {
  StopLooking();
  Hold("FireBullets", false);
  if (CanPress(kAimMode)) Click(kAimMode);
}

void Pilot::Fight(const Enemy& enemy) {
  if (!body_) return;
  const rg::Vec3 here = body_->transform().position();
  const float distance = Flat(enemy.centre - here);
  if (form_ == Form::Car) {
    // The robot fights; the car only brings it.
    if (distance < kFireRange * 1.5f) {
      StopMoving();
      if (CanPress(kToRobot) && now_ - formSince_ > 1.0) Click(kToRobot);
      return;
    }
    Drive(enemy.centre);
    return;
  }
  // Low on health and no refill: back away from the fight for a moment.
  if (health_ < kRetreatHealth && coins_ < kRefillPrice && now_ >= retreatUntil_ + 6.0 && distance < kFireRange) {
    retreatUntil_ = now_ + 2.0;
    rg::Log::Info("autoplay backs off to recover");
  }
  if (now_ < retreatUntil_) {
    if (aiming_) {
      LeaveAim();
      return;
    }
    Stick(here - enemy.centre);
    return;
  }
  if (enemy.walker && distance < kStompReach) {
    // Too close to aim at: down with the gun, and the stomp.
    if (aiming_) {
      LeaveAim();
      return;
    }
    StopMoving();
    if (CanPress(kStomp) && now_ >= nextStomp_) {
      Click(kStomp);
      ++tally_.stomps;
      nextStomp_ = now_ + kStompInterval;
    }
    return;
  }
  const rg::Vec3 chest = here + rg::Vec3(0.0f, 1.5f, 0.0f);
  const bool inSight = distance < kFireRange && ClearView(enemy.centre, chest, enemy.object);
  if (inSight) lastInSight_ = now_;
  // Once aiming, a moment out of sight is waited out: the view takes a while to answer again.
  const bool keepAiming = aiming_ && now_ - lastInSight_ < 1.0 && distance < kFireRange * 1.2f;
  // Closing in after misses brings a walker right under the stomp, anything else near enough
  // to see round what took the shots.
  const float closeEnough = enemy.walker && distance < kStompReach * 2.0f ? kStompReach * 0.8f : kStompReach * 1.5f;
  if (now_ < closeInUntil_ && distance > kSidestepDistance) {
    // Far off, a few steps aside open another line past what took the shots; walking in would
    // only bring the pilot into the enemy's reach.
    const rg::Vec3 toward = FlatDirection(enemy.centre - here);
    const rg::Vec3 side = rg::Vec3(toward.z, 0.0f, -toward.x) * sidestepSide_;
    rg::Vec3 spot = here + side * 6.0f + toward * 1.0f;
    rg::NavMeshHit onMesh;
    if (rg::NavMesh::SamplePosition(spot, onMesh, 3.0f)) spot = onMesh.position;
    Travel(spot, false);
    return;
  }
  if ((!inSight && !keepAiming) || (now_ < closeInUntil_ && distance > closeEnough)) {
    // The car for a long way, but not again soon after leaving it to fight: a moving enemy would
    // have the pilot change back and forth at the edge of its reach.
    Travel(enemy.object->transform().position(), distance > kDriveDistance * 1.5f && now_ - formSince_ > 8.0);
    return;
  }
  if (!aiming_ && !Shown(kAimMode)) {
    // A character without a gun (the climber) has only its body: it walks up to the enemy, and
    // a drone bursts on it.
    Travel(enemy.object->transform().position(), false);
    return;
  }
  if (!aiming_) {
    StopMoving();
    Hold("Jump", false);
    if (CanPress(kAimMode)) {
      Click(kAimMode);
      aimSince_ = now_;
    }
    return;
  }
  Aim(enemy);
}

// Turns the view with the look axes until the crosshair covers the target, then pulls the
// trigger: each press is one hit.
void Pilot::Aim(const Enemy& enemy) {
  StopMoving();
  // The view the crosshair sits in the middle of.
  const rg::Camera* camera = rg::Camera::Main(engine_);
  if (!camera) return;
  const rg::Transform& rig = camera->transform();
  const rg::Vec3 toTarget = enemy.centre - rig.position();
  const float distance = glm::length(toTarget);
  if (distance < 1e-3f) return;
  const rg::Vec3 local = rg::Inverse(rig.rotation()) * (toTarget / distance);
  const float yaw = std::atan2(local.x, local.z) * rg::kRad2Deg;
  const float pitch = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * rg::kRad2Deg;
  if (now_ - aimSince_ < kLookDeafTime) {
    StopLooking();
    return;
  }
  Axis(kAxes[kLookX], yaw * kLookGain);
  Axis(kAxes[kLookY], pitch * kLookGain);
  const float tolerance = std::max(1.0f, std::atan2(0.6f, distance) * rg::kRad2Deg);
  if (!fireHeld_ && std::fabs(yaw) < tolerance && std::fabs(pitch) < tolerance && now_ >= nextShot_) {
    Hold("FireBullets", true);
    releaseAt_ = now_ + 0.05;
    nextShot_ = now_ + kShotInterval;
    ++tally_.shotsFired;
    shotAt_ = enemy.object;
    shotAtHealth_ = enemy.health;
    judgeHitAt_ = now_ + 0.1;
  }
}

// Which enemy to fight: of those in clear view and in range, the one that hurts most from
// afar (a turret's laser outreaches a robot's gun, a drone closes in to burst); with none in view,
// the nearest.
const Pilot::Enemy& Pilot::Choose(const std::vector<Enemy>& enemies) const {
  const rg::Vec3 here = body_->transform().position();
  const rg::Vec3 chest = here + rg::Vec3(0.0f, 1.5f, 0.0f);
  const Enemy* best = nullptr;
  float bestScore = 1e9f;
  for (const Enemy& enemy : enemies) {
    const float distance = Flat(enemy.centre - here);
    // A walker at the pilot's feet is stomped before anything else is shot at.
    if (enemy.walker && distance < kStompReach) return enemy;
    if (distance >= kFireRange || !ClearView(enemy.centre, chest, enemy.object)) continue;
    float score = distance;
    const std::string& name = enemy.object->name();
    if (name.rfind("LaserTurret", 0) == 0) score -= 20.0f;
    if (name.rfind("Drone", 0) == 0 && distance < 25.0f) score -= 25.0f;
    if (name.rfind("Target", 0) == 0) score += 60.0f;  // it never fires back: the armed ones first
    if (enemy.object == shotAt_.Get()) score -= 5.0f;   // finish what was started
    if (score < bestScore) {
      bestScore = score;
      best = &enemy;
    }
  }
  if (best) return *best;
  const Enemy* nearest = &enemies.front();
  for (const Enemy& enemy : enemies)
    if (Flat(enemy.centre - here) < Flat(nearest->centre - here)) nearest = &enemy;
  return *nearest;
}

// Hurt and without a refill to buy, the pilot walks to the nearest green supply box it can see
// lying in the level, unless an enemy is right on it; the worse it is hurt, the further it goes
// for one. With none in reach it breaks a crate it can see, which leaves a supply where it stood.
bool Pilot::SeekSupply(const std::vector<Enemy>& enemies) {
  if (health_ >= kSupplyHealth || form_ != Form::Robot) return false;
  if (coins_ >= kRefillPrice && CanPress(kRefill)) return false;
  const rg::Vec3 here = body_->transform().position();
  for (const Enemy& enemy : enemies)
    if (Flat(enemy.centre - here) < 8.0f && enemy.object->name().rfind("Target", 0) != 0) return false;
  const float reach = health_ < kBadlyHurt ? kSupplyFarDetour : kSupplyDetour;
  const rg::Transform* nearest = nullptr;
  for (const SupplyPickup* supply : engine_.FindObjectsOfType<SupplyPickup>()) {
    const rg::GameObject& box = supply->gameObject();
    if (!box.activeInHierarchy() || !box.GetComponent<rg::ShapeRenderer>()) continue;
    const rg::Transform& at = box.transform();
    if (!nearest || Flat(at.position() - here) < Flat(nearest->position() - here)) nearest = &at;
  }
  if (nearest && Flat(nearest->position() - here) <= reach) {
    if (supplyLogged_ != nearest) {
      supplyLogged_ = nearest;
      rg::Log::Info("autoplay goes for the supply box " + nearest->gameObject().name());
    }
    Travel(nearest->position(), false);
    return true;
  }
  const rg::Vec3 chest = here + rg::Vec3(0.0f, 1.5f, 0.0f);
  rg::GameObject* crate = nullptr;
  rg::Vec3 crateCentre{0.0f};
  for (rg::GameObject* candidate : engine_.FindGameObjectsWithTag("Crate")) {
    if (!candidate->activeInHierarchy()) continue;
    if (std::find(hopelessCrates_.begin(), hopelessCrates_.end(), candidate) != hopelessCrates_.end()) continue;
    const rg::Collider* box = candidate->GetComponent<rg::Collider>();
    const rg::Vec3 centre = box && box->enabled() ? candidate->transform().TransformPoint(box->center())
                                                  : candidate->transform().position();
    const float distance = Flat(centre - here);
    if (distance >= kFireRange || (crate && distance >= Flat(crateCentre - here))) continue;
    if (!ClearView(centre, chest, candidate)) continue;
    crate = candidate;
    crateCentre = centre;
  }
  if (!crate) return false;
  if (crateLogged_ != crate) {
    crateLogged_ = crate;
    crateShotsFrom_ = tally_.shotsFired;
    rg::Log::Info("autoplay breaks the crate " + crate->name() + " for its supply");
  }
  // A crate that stands through a hail of shots has something in front of it that takes them.
  if (tally_.shotsFired - crateShotsFrom_ >= kShotsAtACrate) {
    hopelessCrates_.push_back(crate);
    rg::Log::Info("autoplay gives up on the crate " + crate->name());
    return false;
  }
  Enemy target;
  target.object = crate;
  target.centre = crateCentre;
  Fight(target);
  return true;
}

// ---------------------------------------------------------------- the frame

std::vector<std::string> Pilot::Decide() {
  out_.clear();
  Look();
  if (tally_.decided || tally_.level <= 0) return out_;
  if (Shown(kBriefing)) {
    Briefing();
    return out_;
  }
  if (!started_) {
    started_ = true;
    startedAt_ = now_;
    tally_.coinsAtStart = coins_;
    tally_.clockAfterBriefing = Shown(kTimer) ? tally_.secondsLeft : 0;
    lastPlaceAt_ = now_;
    if (body_) lastPlace_ = body_->transform().position();
  }
  // Nothing else should be open; if something is, close it and play on.
  if (Shown(kPauseMenu)) {
    if (CanPress(kResume)) Click(kResume);
    return out_;
  }
  if (Shown(kStore)) {
    if (CanPress(kCloseStore)) Click(kCloseStore);
    return out_;
  }
  if (DismissCover()) return out_;
  if (Lesson()) return out_;
  // Judge the last shot by the target's bar: it shrinks (or goes) when the shot struck.
  if (judgeHitAt_ > 0.0 && now_ >= judgeHitAt_) {
    judgeHitAt_ = 0.0;
    bool struck = true;
    for (const Enemy& enemy : VisibleEnemies())
      if (enemy.object == shotAt_.Get()) struck = enemy.health < shotAtHealth_ - 1e-4f;
    if (struck) {
      ++tally_.shotsHit;
      missesInRow_ = 0;
    } else if (++missesInRow_ >= kMissesBeforeMoving) {
      // Something the pilot cannot make out takes the shots: a better spot is closer in.
      missesInRow_ = 0;
      closeInUntil_ = now_ + 2.5;
      sidestepSide_ = -sidestepSide_;
    }
  }
  if (fireHeld_ && now_ >= releaseAt_) Hold("FireBullets", false);
  if (form_ == Form::Changing || !body_) {
    StopMoving();
    return out_;
  }
  LearnTheStick();
  if (health_ < kLowHealth && coins_ >= kRefillPrice && now_ >= nextRefill_ && CanPress(kRefill)) {
    Click(kRefill);
    ++tally_.refills;
    nextRefill_ = now_ + 3.0;
    return out_;
  }

  const std::vector<Enemy> enemies = VisibleEnemies();
  if (SeekSupply(enemies)) return out_;
  rg::Vec3 beacon{0.0f};
  if (Beacon(beacon)) {
    // A walker in the way is stomped on the move.
    if (form_ == Form::Robot && !aiming_)
      for (const Enemy& enemy : enemies)
        if (enemy.walker && Flat(enemy.centre - body_->transform().position()) < kStompReach && CanPress(kStomp) &&
            now_ >= nextStomp_) {
          StopMoving();
          Click(kStomp);
          ++tally_.stomps;
          nextStomp_ = now_ + kStompInterval;
          return out_;
        }
    Travel(beacon, true);
    return out_;
  }
  if (!enemies.empty()) {
    Fight(Choose(enemies));
    return out_;
  }
  // Nothing to go for on screen: wait for the level to say what is next.
  StopMoving();
  StopLooking();
  Hold("FireBullets", false);
  return out_;
}

void Pilot::Refused(const std::string& line, const std::string& why) {
  rg::Log::Info("autoplay: '" + line + "' did not go through: " + why);
  if (line.find(kToCar) != std::string::npos) carRefusedUntil_ = now_ + 5.0;
  nextClick_ = now_ + 1.0;
}

std::string Pilot::Summary() const {
  const PilotTally& t = tally_;
  char text[400];
  std::snprintf(text, sizeof text,
                "autoplay tally: level %d, %s, %.1f s played, %d s on the clock after the briefing, %d s left, health %d%%, "
                "shots %d fired %d hit, coins %d earned, %d to %d, refills %d, car trips %d, stomps %d",
                t.level, t.decided ? (t.won ? "won" : "lost") : "undecided", t.playSeconds, t.clockAfterBriefing,
                t.secondsLeft, static_cast<int>(std::lround(t.health * 100.0f)), t.shotsFired, t.shotsHit, t.coinsEarned,
                t.coinsAtStart, t.coinsAtEnd, t.refills, t.carTrips, t.stomps);
  return text;
}

}  // namespace app
