/*
 * Keeps a table of placements stocked with ads and reports how each show ended. Initialize fills
 * the table and starts Load for every entry; Load either marks its placement ready or schedules
 * another attempt. Show uses up a ready placement, and the end of the ad passes the result on and
 * loads the same placement again. The free functions forward to the current engine's Network and
 * turn an empty placement id into the default one.
 */
#include "platform/ads/video_ads.h"

#include "platform/ads/ad_services.h"

#include <algorithm>
#include <map>

namespace rg::ads::video {
namespace {

constexpr const char* kService = "Video Ads";
constexpr double kRetrySeconds = 1.0;

ShowResult ResultOf(AdEnd end) {
  switch (end) {
    case AdEnd::Finished: return ShowResult::Finished;
    case AdEnd::Skipped: return ShowResult::Skipped;
    case AdEnd::Failed: return ShowResult::Failed;
  }
  return ShowResult::Failed;
}

// The network's state for one engine.
class Network final : public EngineSystem {
 public:
  explicit Network(Engine& engine) : services_(engine.System<AdServices>()) {}

  void Initialize(const std::string& id) {
    if (initialized_) return;
    initialized_ = true;
    gameId_ = id;
    placements_[std::string(kDefaultPlacement)];
    placements_["rewardedVideo"];
    // A rule for "video.bonus" adds the placement "bonus": substr(6) cuts off "video.". The
    // wildcard names no placement, and a name met twice stays one map entry.
    for (const auto* rules : {&services_.fileRules(), &OptionRules()})
      for (const BehaviourRule& rule : *rules)
        if (rule.pattern.rfind("video.", 0) == 0 && rule.pattern != "video.*") placements_[rule.pattern.substr(6)];
    for (auto& [name, placement] : placements_) Load(name);
  }

  bool initialized() const { return initialized_; }
  const std::string& gameId() const { return gameId_; }

  bool IsReady(std::string_view name) const {
    const auto it = placements_.find(name);
    return initialized_ && it != placements_.end() && it->second.ready;
  }

  // A placement that is not ready, or a show while another ad is on screen, ends as Failed.
  bool Show(std::string_view name, std::function<void(ShowResult)> callback) {
    const auto it = placements_.find(name);
    // IsReady must come first: it is false for an unknown name, so it->first is not read from the
    // end iterator.
    if (!IsReady(name) || !StartShow(it->first, callback)) {
      if (callback) services_.After(0.0, [callback] { callback(ShowResult::Failed); });
      return false;
    }
    // Reached only when the ad went on screen; a refused show leaves the placement ready.
    it->second.ready = false;
    return true;
  }

 private:
  struct Placement {
    bool ready = false;
  };

  static std::string Key(std::string_view name) { return "video." + std::string(name); }

  bool StartShow(const std::string& name, const std::function<void(ShowResult)>& callback) {
    ShowRequest request{kService, Key(name), gameId_, true, nullptr, [this, name, callback](AdEnd end) {
                          // The callback runs before the reload, so the placement it was called
                          // for is still not ready at that point.
                          if (callback) callback(ResultOf(end));
                          Load(name);
                        }};
    return services_.Show(std::move(request));
  }

  void Load(const std::string& name) {
    const std::string key = Key(name);
    const auto outcome = services_.BeginLoad(key, gameId_);
    const double seconds = services_.Behaviour(key).loadSeconds;
    services_.After(seconds, [this, name, outcome, seconds] {
      if (outcome.fills) {
        placements_[name].ready = true;
        return;
      }
      // The wait has a floor so that a load time of zero does not retry without pause. With
      // loadSeconds 3 a failed load waits 3 seconds and the next takes 3 more; with 0, attempts
      // are one second apart.
      services_.After(std::max(kRetrySeconds, seconds), [this, name] { Load(name); });
    });
  }

  AdServices& services_;
  bool initialized_ = false;
  std::string gameId_;
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, Placement, std::less<>> placements_;
};

Network& TheNetwork() { return Engine::Current().System<Network>(); }

}  // namespace

bool isSupported() { return true; }
bool isInitialized() { return TheNetwork().initialized(); }
void Initialize(const std::string& gameId) { TheNetwork().Initialize(gameId); }
const std::string& gameId() { return TheNetwork().gameId(); }
bool IsReady() { return TheNetwork().IsReady(kDefaultPlacement); }
bool IsReady(std::string_view placementId) {
  return TheNetwork().IsReady(placementId.empty() ? kDefaultPlacement : placementId);
}
bool Show() { return TheNetwork().Show(kDefaultPlacement, nullptr); }
bool Show(std::string_view placementId, ShowOptions options) {
  return TheNetwork().Show(placementId.empty() ? kDefaultPlacement : placementId, std::move(options.resultCallback));
}

}  // namespace rg::ads::video
