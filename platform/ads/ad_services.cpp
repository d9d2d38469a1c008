/*
 * Runs simulated ads on the engine's clock. A service first asks BeginLoad how a load ends, then
 * queues the delivery with After; a full-screen ad goes through Show, which claims the single
 * screen slot and queues its opening. BeginFrame drives the rest: it runs due actions first, then
 * advances the ad on screen until End hands the result back to the service. Behaviour comes from
 * the file and option rules, resolved once per placement and kept beside that placement's
 * counters.
 */
#include "platform/ads/ad_services.h"

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"

#include <algorithm>

namespace rg::ads {
namespace {
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

AdServices::AdServices(Engine& engine) : engine_(engine) {
  Reload();
  presenter_ = MakeDefaultPresenter(*this);
}

AdServices::~AdServices() = default;

AdServices& AdServices::Current() { return Engine::Current().System<AdServices>(); }

void AdServices::Reload() {
  // Clearing first means that a missing or unreadable file leaves just the option's rules over the
  // defaults, not the rules of the previous read.
  fileRules_.clear();
  const std::string path = JoinPath(DataDir::Path(), kSettingsFileName);
  if (FileExists(path)) {
    std::string error;
    const auto text = ReadTextFile(path, &error);
    std::vector<std::string> problems;
    if (!text) {
      Log::Error("Ad settings " + path + " could not be read (" + error + "); ads behave as by default");
    } else if (!ParseFileRules(*text, fileRules_, problems)) {
      Log::Error("Ad settings " + path + " are damaged (" + problems.front() + "); ads behave as by default");
    } else {
      for (const std::string& problem : problems)
        Log::Warning("Ad settings " + path + ": " + problem + "; that entry is left out");
    }
  }
  // Counters survive a reload, so loads made earlier still count towards failFirst under the new
  // rules.
  for (auto& [name, state] : placements_) state.behaviour = Resolve(name, fileRules_, OptionRules());
}

AdServices::PlacementState& AdServices::State(std::string_view placement) {
  auto it = placements_.find(placement);
  if (it == placements_.end()) {
    // First use creates the entry with its rules resolved. Map nodes don't move on insertion, so
    // the returned reference stays valid while other placements are added.
    it = placements_.emplace(std::string(placement), PlacementState{}).first;
    it->second.behaviour = Resolve(placement, fileRules_, OptionRules());
  }
  return it->second;
}

const PlacementBehaviour& AdServices::Behaviour(std::string_view placement) { return State(placement).behaviour; }

const AdServices::PlacementStats& AdServices::Stats(std::string_view placement) const {
  static const PlacementStats none;
  auto it = placements_.find(placement);
  return it == placements_.end() ? none : it->second.stats;
}

AdServices::LoadOutcome AdServices::BeginLoad(std::string_view placement, std::string_view unit,
                                              const std::vector<std::pair<std::string, std::string>>& extras) {
  PlacementState& state = State(placement);
  // Attempts count from zero: with failFirst 2, attempts 0 and 1 fail and attempt 2 is the first
  // that may fill. The outcome is fixed and counted here, before the load delay has passed.
  const int attempt = state.stats.loads++;
  state.stats.lastUnit = std::string(unit);
  state.stats.lastExtras = extras;
  LoadOutcome outcome;
  if (!state.behaviour.fills) {
    outcome = {false, "No fill"};
  } else if (attempt < state.behaviour.failFirst) {
    outcome = {false, "Network Error"};
  }
  ++(outcome.fills ? state.stats.fills : state.stats.failures);
  return outcome;
}

void AdServices::After(double seconds, std::function<void()> action) {
  // The current frame number is stored with the due time, so even a delay of 0 waits for a later
  // frame.
  pending_.push_back({now() + std::max(0.0, seconds), engine_.time().frameCount, std::move(action)});
}

bool AdServices::Show(ShowRequest request) {
  if (busy()) {
    ++State(request.placement).stats.refused;
    Log::Info(request.service + ": " + request.placement + " is not shown: another ad is on screen");
    return false;
  }
  ++State(request.placement).stats.shows;
  Start(std::move(request));
  return true;
}

void AdServices::Start(ShowRequest request) {
  request_ = std::move(request);
  const PlacementBehaviour& behaviour = Behaviour(request_.placement);
  // Copied at the start, so a Reload while the ad is on screen doesn't change how it ends.
  plannedEnd_ = behaviour.end;
  screen_ = AdOnScreen{request_.service, request_.placement, request_.unit, request_.video,
                       behaviour.showSeconds, behaviour.showSeconds, false};
  // Opening already counts as busy, so a second Show in the same frame is refused although nothing
  // is visible yet.
  state_ = ScreenState::Opening;
  controlPressedFrame_ = -1;
  After(0.0, [this] {
    state_ = ScreenState::Playing;
    shownAt_ = now();
    if (presenter_) presenter_->Open(screen_);
    const auto opened = request_.opened;
    if (opened) opened();
  });
}

void AdServices::SetBanner(std::optional<BannerOnScreen> banner) {
  banner_ = std::move(banner);
  if (presenter_) presenter_->SetBanner(banner_ ? &*banner_ : nullptr);
}

void AdServices::PressControl() {
  if (state_ == ScreenState::Playing || state_ == ScreenState::WaitingForClose)
    controlPressedFrame_ = engine_.time().frameCount;
}

void AdServices::SetPresenter(std::unique_ptr<AdPresenter> presenter) {
  // An ad still in Opening isn't handed over here; its queued action opens it on whichever
  // presenter is set by then.
  const bool shown = state_ == ScreenState::Playing || state_ == ScreenState::WaitingForClose;
  if (presenter_ && shown) presenter_->Close();
  presenter_ = std::move(presenter);
  if (!presenter_) return;
  presenter_->SetBanner(banner_ ? &*banner_ : nullptr);
  if (shown) presenter_->Open(screen_);
}

void AdServices::BeginFrame() {
  // Actions come first, so an ad opened by one of them gets its first screen update in the same
  // frame.
  RunDue();
  UpdateScreen();
}

void AdServices::RunDue() {
  if (pending_.empty()) return;
  const int frame = engine_.time().frameCount;
  const double t = now() + kTimeEpsilon;
  // The count is taken before the loop because actions may append entries; those wait for a later
  // frame. Finished entries are merely emptied during the loop and erased after it, which keeps
  // the indices steady.
  const size_t count = pending_.size();
  bool anyRun = false;
  for (size_t i = 0; i < count; ++i) {
    if (!pending_[i].action || pending_[i].frame >= frame || pending_[i].due > t) continue;
    // Moved out first: the action may queue more and move the vector.
    std::function<void()> action = std::move(pending_[i].action);
    pending_[i].action = nullptr;
    anyRun = true;
    action();
  }
  if (anyRun) std::erase_if(pending_, [](const Pending& p) { return !p.action; });
}

void AdServices::UpdateScreen() {
  if (state_ != ScreenState::Playing && state_ != ScreenState::WaitingForClose) return;
  const int frame = engine_.time().frameCount;
  const bool pressed = controlPressedFrame_ >= 0 && controlPressedFrame_ < frame;
  if (pressed) controlPressedFrame_ = -1;
  if (state_ == ScreenState::Playing) {
    // A planned failure ignores the duration: the ad opens and ends within one BeginFrame, so its
    // owner gets opened, then ended with Failed.
    if (plannedEnd_ == AdEnd::Failed) return End(AdEnd::Failed);
    if (pressed) return End(screen_.video ? AdEnd::Skipped : AdEnd::Finished);
    // Computed from the opening time instead of summed per frame, so no error builds up: opened at
    // 10 s with a length of 5 s, it has 3 s left at 12 s.
    screen_.remaining = static_cast<float>(std::max(0.0, shownAt_ + screen_.duration - now()));
    if (screen_.remaining <= kTimeEpsilon) {
      // Headless nobody is there to press close: the ad ends as its settings say. With a window
      // a played-out ad waits for the player's close, as a real one does.
      if (Application::isHeadless() || plannedEnd_ == AdEnd::Skipped) return End(plannedEnd_);
      state_ = ScreenState::WaitingForClose;
      screen_.remaining = 0.0f;
      screen_.waitingForClose = true;
    }
  } else if (pressed) {
    return End(AdEnd::Finished);
  }
  if (presenter_) presenter_->Update(screen_);
}

void AdServices::End(AdEnd end) {
  // The slot is released and the request emptied before the handler runs, so the handler can show
  // the next ad without this cleanup wiping it. The local copy of the callback keeps alive what it
  // captured until it returns.
  state_ = ScreenState::Idle;
  screen_.waitingForClose = false;
  if (presenter_) presenter_->Close();
  const auto ended = std::move(request_.ended);
  request_ = ShowRequest{};
  if (ended) ended(end);
}

}  // namespace rg::ads
