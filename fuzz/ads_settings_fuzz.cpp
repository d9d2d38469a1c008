// The ad services' settings come from outside: the file "ads.json" in the data folder and the
// `--ads` option. Whatever either holds, reading it must not crash, and every rule it yields
// must name a placement and keep its values within their bounds.
#include "platform/ads/ad_config.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "ads settings: %s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void Check(const std::vector<rg::ads::BehaviourRule>& rules, std::string_view input) {
  for (const rg::ads::BehaviourRule& rule : rules) {
    if (!rg::ads::IsPlacementPattern(rule.pattern)) Fail("a rule names no placement", input);
    if (rule.failFirst && (*rule.failFirst < 0 || *rule.failFirst > 1000000)) Fail("fail out of bounds", input);
    for (const auto& seconds : {rule.loadSeconds, rule.showSeconds})
      if (seconds && (!std::isfinite(*seconds) || *seconds < 0.0f || *seconds > 3600.0f))
        Fail("seconds out of bounds", input);
  }
  for (const char* placement : {"admob.banner", "admob.interstitial", "video.video", "video.rewardedVideo"}) {
    const rg::ads::PlacementBehaviour b = rg::ads::Resolve(placement, rules, rules);
    if (b.failFirst < 0 || !std::isfinite(b.loadSeconds) || !std::isfinite(b.showSeconds))
      Fail("a resolved behaviour is out of bounds", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<rg::ads::BehaviourRule> option;
  std::string error;
  if (rg::ads::ParseOptionRules(input, option, error)) Check(option, input);
  else if (error.empty()) Fail("an option was refused without a reason", input);

  std::vector<rg::ads::BehaviourRule> file;
  std::vector<std::string> problems;
  if (!rg::ads::ParseFileRules(input, file, problems) && (problems.empty() || !file.empty()))
    Fail("a refused file must give its reason and no rule", input);
  Check(file, input);
  return 0;
}
