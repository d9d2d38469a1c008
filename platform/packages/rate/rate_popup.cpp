/*
 * Decides from counters kept in Settings when to ask for a rating, and builds the three-button
 * pop-up that does so. Requests first pass through Bookkeep, which brings the session and time
 * counters up to date before they are read. Whether the pop-up is showing is not stored: it is
 * read from the scene by looking for the root object. Each button records its outcome first, then
 * closes the pop-up and calls the caller's onClose.
 */
#include "platform/packages/rate/rate_popup.h"

#include "platform/core/engine.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "platform/ui/ui.h"

namespace rg::rate {
namespace {

constexpr const char* kFirstShow = "FirstShow";
constexpr const char* kEvents = "NrOfEvents";
constexpr const char* kSessions = "NrOfSessions";
constexpr const char* kTime = "TimeSinceStart";
// Values of "FirstShow"; IsDue can return true only at kOpen.
constexpr int kOpen = 0, kSeen = 1, kNever = 2;

struct State {
  Conditions conditions;
  Hooks hooks;
  std::string storeUrl;
  bool sessionCounted = false;
  const Engine* clockEngine = nullptr;
  // Time is added in differences: requests at 30 s and 45 s add 30, then 15.
  double clockSeen = 0.0;  // the engine's real time already added to "TimeSinceStart"
};

State& state() {
  static State s;
  return s;
}

// Every request counts this process once and adds the real time played since the last one.
void Bookkeep() {
  State& s = state();
  if (!s.sessionCounted) {
    s.sessionCounted = true;
    Settings::SetInt(kSessions, SaturatingAdd(Settings::GetInt(kSessions), 1));
  }
  // The session above is counted even without an engine; only the clock needs one.
  if (!Engine::HasCurrent()) return;
  const Engine& engine = Engine::Current();
  // Another engine has its own clock, so the count starts again from 0 and its whole running time
  // is added.
  if (s.clockEngine != &engine) {
    s.clockEngine = &engine;
    s.clockSeen = 0.0;
  }
  const double now = engine.time().realtime;
  if (now > s.clockSeen) {
    Settings::SetFloat(kTime, Settings::GetFloat(kTime) + static_cast<float>(now - s.clockSeen));
    s.clockSeen = now;
  }
}

// Leaves sessionCounted and clockSeen alone, so this process is not counted again and time already
// added is not added twice. With minSessions at 3, three further processes must ask before the
// session condition holds again.
void ResetCounters() {
  Settings::SetInt(kEvents, 0);
  Settings::SetInt(kSessions, 0);
  Settings::SetFloat(kTime, 0.0f);
}

// A root waiting to be destroyed counts as gone, so a closed pop-up does not block a new one.
GameObject* Root() {
  if (!Engine::HasCurrent()) return nullptr;
  GameObject* root = Engine::Current().FindByPath(std::string("/") + kRootName);
  return root && !root->IsDestroyPending() ? root : nullptr;
}

void Close(const std::function<void()>& onClose) {
  if (GameObject* root = Root()) Destroy(root);
  if (onClose) onClose();
}

GameObject* Element(Engine& engine, const char* name, Transform& parent, Vec2 position, Vec2 size) {
  GameObject* object = engine.CreateObject(name, &parent);
  object->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, position, size);
  return object;
}

Text* Caption(Engine& engine, const char* name, Transform& parent, const std::string& text, Vec2 position, Vec2 size,
              int fontSize) {
  Text* caption = Element(engine, name, parent, position, size)->AddComponent<Text>();
  caption->SetText(text);
  caption->SetColor(Colors::white);
  caption->fontSize = fontSize;
  caption->alignment = TextAnchor::MiddleCenter;
  // The caption lies over its button and must not take the clicks meant for it.
  caption->raycastTarget = false;
  return caption;
}

void Choice(Engine& engine, const char* name, Transform& parent, const std::string& text, float x,
            std::function<void()> chosen) {
  GameObject* object = Element(engine, name, parent, {x, -90.0f}, {200.0f, 64.0f});
  object->AddComponent<Image>()->SetColor({0.95f, 0.62f, 0.10f, 1.0f});
  object->AddComponent<Button>()->onClick.AddListener(std::move(chosen));
  Caption(engine, "Text", object->transform(), text, {0.0f, 0.0f}, {200.0f, 64.0f}, 26)->SetColor(Colors::black);
}

// Needs a current engine and no pop-up on screen; Show checks both. Each button holds its own copy
// of onClose.
void Build(std::function<void()> onClose) {
  Engine& engine = Engine::Current();
  GameObject* root = engine.CreateObject(kRootName);
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = 100;  // above every screen of the game
  GameObject* backdrop = engine.CreateObject("Panel", &root->transform());
  backdrop->AddComponent<RectTransform>()->Stretch();
  backdrop->AddComponent<Image>()->SetColor({0.0f, 0.0f, 0.0f, 0.7f});
  Transform& panel = backdrop->transform();
  Caption(engine, "Title", panel, "Enjoying the game?", {0.0f, 110.0f}, {800.0f, 70.0f}, 44);
  Caption(engine, "Message", panel, "A rating in the store helps us a lot.", {0.0f, 30.0f}, {800.0f, 60.0f}, 28);
  // Buttons 200 wide at -230, 0 and 230 leave gaps of 30 between them.
  Choice(engine, "RateBtn", panel, "Rate", -230.0f, [onClose] {
    // Only a store page that opened counts as rated; otherwise the question comes back later.
    if (Url::Open(state().storeUrl))
      MarkAsSeen();
    else
      Postpone();
    Close(onClose);
  });
  Choice(engine, "LaterBtn", panel, "Later", 0.0f, [onClose] {
    Postpone();
    Close(onClose);
  });
  Choice(engine, "NeverBtn", panel, "Never", 230.0f, [onClose] {
    NeverShowAgain();
    Close(onClose);
  });
}

}  // namespace

void SetStoreUrl(std::string url) { state().storeUrl = std::move(url); }
void SetConditions(const Conditions& conditions) { state().conditions = conditions; }
void SetHooks(Hooks hooks) { state().hooks = std::move(hooks); }

void RegisterEvent() {
  Bookkeep();
  Settings::SetInt(kEvents, SaturatingAdd(Settings::GetInt(kEvents), 1));
}

bool IsDue() {
  Bookkeep();
  if (Settings::GetInt(kFirstShow) != kOpen) return false;
  const Conditions& c = state().conditions;
  const bool returning = Settings::GetInt(kSessions) >= c.minSessions && Settings::GetFloat(kTime) >= c.minSeconds;
  // Events suffice alone: by default, 5 of them make the question due in the very first session,
  // while 3 sessions also need 120 seconds.
  return returning || Settings::GetInt(kEvents) >= c.minEvents;
}

bool ShowIfDue(std::function<void()> onClose) {
  // With the pop-up already up, the new onClose is dropped and the earlier one stays in force.
  if (IsShowing()) return true;
  if (!IsDue()) return false;
  Show(std::move(onClose));
  return IsShowing();
}

void Show(std::function<void()> onClose) {
  Bookkeep();
  // On this early return onClose is never called.
  if (!Engine::HasCurrent() || IsShowing()) return;
  Build(std::move(onClose));
}

bool IsShowing() { return Root() != nullptr; }

void MarkAsSeen() {
  // Stored before the hook runs, so the hook already sees the question as settled.
  Settings::SetInt(kFirstShow, kSeen);
  ResetCounters();
  if (state().hooks.markedAsSeen) state().hooks.markedAsSeen();
}

void NeverShowAgain() {
  Settings::SetInt(kFirstShow, kNever);
  if (state().hooks.neverShowAgain) state().hooks.neverShowAgain();
}

void Postpone() { ResetCounters(); }

// Stored counters, conditions, hooks and the store address stay; the next request counts a session
// again.
void ResetProcessState() {
  State& s = state();
  s.sessionCounted = false;
  s.clockEngine = nullptr;
  s.clockSeen = 0.0;
}

}  // namespace rg::rate
