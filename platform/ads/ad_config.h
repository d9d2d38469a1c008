// How the stand-in ad services behave, per placement: whether loads fill, how long they take,
// how long an ad stays on screen and how a video ends.
//
// Placements are named "<service>.<placement>":
//   admob.banner, admob.interstitial, admob.rewarded,
//   audience.interstitial, audience.rewarded,
//   video.<placement id>  (the video network's default placement is "video.video").
// A rule names one placement, every placement of a service ("admob.*") or all of them ("*").
//
// Two sources set rules: the file "ads.json" in the data folder, then the `--ads` option, whose
// rules win over the file's. Within a source a more specific rule wins over a wider one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rg::ads {

enum class AdEnd { Finished, Skipped, Failed };

std::string_view AdEndName(AdEnd end);
bool ParseAdEnd(std::string_view text, AdEnd& out);

struct PlacementBehaviour {
  bool fills = true;         // false: no load ever fills
  int failFirst = 0;         // loads that fail before the first one fills
  float loadSeconds = 0.5f;  // real seconds from the request to its outcome
  float showSeconds = 5.0f;  // real seconds on screen; a video's length
  AdEnd end = AdEnd::Finished;
};

struct BehaviourRule {
  std::string pattern;
  std::optional<bool> fills;
  std::optional<int> failFirst;
  std::optional<float> loadSeconds;
  std::optional<float> showSeconds;
  std::optional<AdEnd> end;
};

// True for "*", "<service>.*" and the placement names above.
bool IsPlacementPattern(std::string_view pattern);

// "PATTERN:KEY=VALUE[,KEY=VALUE...][;PATTERN:...]", keys fill, fail, load, show, end.
// False with the reason in `error`; `rules` is left as it was then.
bool ParseOptionRules(std::string_view option, std::vector<BehaviourRule>& rules, std::string& error);

// The settings file's text: {"PATTERN": {"fill": bool, "fail": int, "load": s, "show": s,
// "end": "finished"|"skipped"|"failed"}, ...}. A text that is not such an object yields no rule
// and false; an entry that is wrong is left out, its reason added to `problems`.
bool ParseFileRules(std::string_view text, std::vector<BehaviourRule>& rules, std::vector<std::string>& problems);

// The behaviour of `placement` (a full name, no wildcard) under the rules of the file, then of the
// option.
PlacementBehaviour Resolve(std::string_view placement, const std::vector<BehaviourRule>& fileRules,
                           const std::vector<BehaviourRule>& optionRules);

// The `--ads RULES` option of the executable: replaces the rules of any earlier call for the rest
// of the process (empty RULES clear them). False with the reason in `error` for bad RULES,
// which leaves the earlier rules in force.
bool ConfigureFromOption(const std::string& option, std::string& error);
const std::vector<BehaviourRule>& OptionRules();

// The settings file's name in the data folder.
inline constexpr const char* kSettingsFileName = "ads.json";

}  // namespace rg::ads
