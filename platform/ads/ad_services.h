// The common ground of the three stand-in ad services: their behaviour settings, their clock,
// the delivery of their events and the one full-screen ad that can be on screen at a time.
//
// The services behave like real ad SDKs. A load completes or fails after a delay; a shown ad stays
// on screen until it is closed, finished or skipped. Every event reaches the game on the main
// thread, at the start of a later frame than the call that caused it (BeginFrame), so a handler
// never runs inside the game's own call into a service. Time is the engine's real-time clock
// (simulated when headless), so time scale 0 does not stop an ad.
#pragma once

#include "platform/ads/ad_config.h"
#include "platform/core/engine.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rg::ads {

// A multicast event: handlers run in the order they subscribed. A handler may subscribe more
// handlers while the event runs; those run from the next raise on.
template <class... Args>
class Event {
 public:
  void Subscribe(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
  void Raise(const Args&... args) const {
    const size_t count = handlers_.size();
    for (size_t i = 0; i < count; ++i) {
      const auto handler = handlers_[i];  // a copy: a handler may subscribe and grow the list
      if (handler) handler(args...);
    }
  }
  size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::function<void(Args...)>> handlers_;
};

// What the overlay shows of the full-screen ad on screen.
struct AdOnScreen {
  std::string service;    // "AdMob", "Audience Network", "Video Ads"
  std::string placement;  // "admob.interstitial", ...
  std::string unit;       // the unit, placement or game id the game asked for
  bool video = false;     // videos show a countdown and a skip control
  float duration = 0.0f;
  float remaining = 0.0f;        // seconds left
  bool waitingForClose = false;  // played out; only the close control is left
};

struct BannerOnScreen {
  std::string unit;
  std::string size;      // "320x50", "smart"
  std::string position;  // "top", "bottom-left", ...
};

// Shows what the services put on screen. The overlay presenter builds it with the interface
// layer; tests may put in their own.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void Open(const AdOnScreen& ad) = 0;
  // Every frame while the ad is on screen.
  virtual void Update(const AdOnScreen& ad) = 0;
  virtual void Close() = 0;
  // nullptr hides the banner.
  virtual void SetBanner(const BannerOnScreen* banner) = 0;
};

// How a service wants one of its ads shown.
struct ShowRequest {
  std::string service;
  std::string placement;
  std::string unit;
  bool video = false;
  std::function<void()> opened;       // the ad is on screen
  std::function<void(AdEnd)> ended;   // it left the screen: watched (or closed), skipped, failed
};

class AdServices final : public EngineSystem {
 public:
  explicit AdServices(Engine& engine);
  ~AdServices() override;
  AdServices(const AdServices&) = delete;
  AdServices& operator=(const AdServices&) = delete;

  // The services of the current engine.
  static AdServices& Current();

  // ---- behaviour
  const PlacementBehaviour& Behaviour(std::string_view placement);
  // Reads the settings file of the data folder again and applies the option's rules over it.
  void Reload();
  const std::vector<BehaviourRule>& fileRules() const { return fileRules_; }

  // ---- what the stand-ins use
  struct LoadOutcome {
    bool fills = true;
    std::string message;  // why it did not fill
  };
  // Counts one load attempt of `placement` and tells how it ends.
  LoadOutcome BeginLoad(std::string_view placement, std::string_view unit,
                        const std::vector<std::pair<std::string, std::string>>& extras = {});
  // Runs `action` at the start of a later frame, once `seconds` of real time have passed.
  void After(double seconds, std::function<void()> action);
  // Puts a full-screen ad on screen from the next frame on. All three services follow one rule:
  // a show while another ad is on screen is refused (false, logged, nothing is delivered), so
  // the player never gets two ads back to back from one moment of play.
  bool Show(ShowRequest request);
  void SetBanner(std::optional<BannerOnScreen> banner);

  // ---- the screen
  bool busy() const { return state_ != ScreenState::Idle; }
  // The ad on screen, if any.
  const AdOnScreen* onScreen() const { return state_ == ScreenState::Idle ? nullptr : &screen_; }
  const BannerOnScreen* banner() const { return banner_ ? &*banner_ : nullptr; }
  // The overlay's close or skip control: a playing video is skipped, anything else closed.
  // It takes effect on the next frame.
  void PressControl();
  void SetPresenter(std::unique_ptr<AdPresenter> presenter);
  AdPresenter* presenter() const { return presenter_.get(); }

  // ---- what happened, per placement (tests, dumps)
  struct PlacementStats {
    int loads = 0;     // loads begun
    int fills = 0;     // of those, the ones that fill (or will, once their time is up)
    int failures = 0;
    int shows = 0;    // put on screen
    int refused = 0;  // asked for while another ad was on screen
    std::string lastUnit;
    std::vector<std::pair<std::string, std::string>> lastExtras;
  };
  const PlacementStats& Stats(std::string_view placement) const;

  Engine& engine() const { return engine_; }
  double now() const { return engine_.time().realtime; }

  void BeginFrame() override;

 private:
  enum class ScreenState { Idle, Opening, Playing, WaitingForClose };
  struct Pending {
    double due;
    int frame;  // the frame it was queued in; it runs on a later one
    std::function<void()> action;
  };
  struct PlacementState {
    PlacementBehaviour behaviour;
    PlacementStats stats;
  };

  PlacementState& State(std::string_view placement);
  void RunDue();
  void UpdateScreen();
  void Start(ShowRequest request);
  void End(AdEnd end);

  Engine& engine_;
  std::vector<BehaviourRule> fileRules_;
  std::map<std::string, PlacementState, std::less<>> placements_;
  std::vector<Pending> pending_;
  std::unique_ptr<AdPresenter> presenter_;

  ScreenState state_ = ScreenState::Idle;
  AdOnScreen screen_;
  ShowRequest request_;
  AdEnd plannedEnd_ = AdEnd::Finished;
  double shownAt_ = 0.0;
  int controlPressedFrame_ = -1;
  std::optional<BannerOnScreen> banner_;
};

// The default presenter: the interface overlay when the interface layer is built in, otherwise
// one that only writes to the log.
std::unique_ptr<AdPresenter> MakeDefaultPresenter(AdServices& services);
std::unique_ptr<AdPresenter> MakeLogPresenter();

}  // namespace rg::ads
