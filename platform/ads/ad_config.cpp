/*
 * Turns two kinds of text, an option string and a JSON file, into lists of rules that each pair a
 * placement pattern with optional settings, and folds those rules into the behaviour of one
 * placement. Both parsers check patterns and limits alike but differ on errors: one mistake
 * rejects the whole option, while a file loses just the faulty entry. The option's rules live in
 * one store that ConfigureFromOption fills and OptionRules exposes; the caller holds the file's
 * rules and passes both lists to Resolve.
 */
#include "platform/ads/ad_config.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace rg::ads {
namespace {

constexpr int kMaxFailFirst = 1000000;
// The error messages spell this limit out as 3600, so a change here needs a change there.
constexpr float kMaxSeconds = 3600.0f;

// An empty first entry marks a service that takes any identifier, so a service with fixed names
// must list them from the front; empty entries after them are padding.
struct ServicePlacements {
  std::string_view service;
  std::array<std::string_view, 3> placements;  // empty: any identifier
};
constexpr std::array<ServicePlacements, 3> kServices = {{
    {"admob", {"banner", "interstitial", "rewarded"}},
    {"audience", {"interstitial", "rewarded", ""}},
    {"video", {"", "", ""}},
}};

bool IsIdentifier(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Ranks a pattern for ApplyLayer: "*" is 0, "admob.*" is 1 and "admob.banner" is 2.
int Specificity(std::string_view pattern) {
  if (pattern == "*") return 0;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") return 1;
  return 2;
}

bool Matches(std::string_view pattern, std::string_view placement) {
  if (pattern == "*") return true;
  if (Specificity(pattern) == 1) {
    // With the dot kept, "admob.*" matches "admob.banner" but not a service whose name merely
    // begins with "admob".
    const std::string_view service = pattern.substr(0, pattern.size() - 1);  // keeps the dot
    return placement.substr(0, service.size()) == service;
  }
  return pattern == placement;
}

// Fields that the rule leaves unset keep what earlier rules gave them, so several rules can each
// supply a part.
void Apply(const BehaviourRule& rule, PlacementBehaviour& b) {
  if (rule.fills) b.fills = *rule.fills;
  if (rule.failFirst) b.failFirst = *rule.failFirst;
  if (rule.loadSeconds) b.loadSeconds = *rule.loadSeconds;
  if (rule.showSeconds) b.showSeconds = *rule.showSeconds;
  if (rule.end) b.end = *rule.end;
}

// Goes from general to specific, so the more specific rule wins wherever it is listed: with
// "admob.banner:fail=2;*:fail=0" the banner ends at 2. Between rules of equal rank the later one
// wins.
void ApplyLayer(std::string_view placement, const std::vector<BehaviourRule>& rules, PlacementBehaviour& b) {
  for (int level = 0; level <= 2; ++level)
    for (const BehaviourRule& rule : rules)
      if (Specificity(rule.pattern) == level && Matches(rule.pattern, placement)) Apply(rule, b);
}

bool ParseSeconds(std::string_view text, float& out) {
  float value = 0.0f;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must use up the whole text: "2.5s" stops at the "s" and is refused, as is an empty
  // value.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  // from_chars also reads "inf" and "nan", and a NaN would pass both comparisons, hence the
  // separate test.
  if (!std::isfinite(value) || value < 0.0f || value > kMaxSeconds) return false;
  out = value;
  return true;
}

bool ParseCount(std::string_view text, int& out) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value < 0 || value > kMaxFailFirst) return false;
  out = value;
  return true;
}

// Returns a view into the same characters, so the caller's text must outlive the result.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One "key=value" of the option into `rule`.
bool ParseOptionProperty(std::string_view item, BehaviourRule& rule, std::string& error) {
  // May leave `rule` partly filled on failure; ParseOptionRules then throws the rule away. A key
  // given twice keeps its last value.
  const size_t eq = item.find('=');
  if (eq == std::string_view::npos) {
    error = "'" + std::string(item) + "' is not KEY=VALUE";
    return false;
  }
  const std::string_view key = Trim(item.substr(0, eq));
  const std::string_view value = Trim(item.substr(eq + 1));
  if (key == "fill") {
    if (value != "true" && value != "false") {
      error = "fill must be true or false, not '" + std::string(value) + "'";
      return false;
    }
    rule.fills = value == "true";
  } else if (key == "fail") {
    int n = 0;
    if (!ParseCount(value, n)) {
      error = "fail must be a whole number from 0 to " + std::to_string(kMaxFailFirst) + ", not '" +
              std::string(value) + "'";
      return false;
    }
    rule.failFirst = n;
  } else if (key == "load" || key == "show") {
    float s = 0.0f;
    if (!ParseSeconds(value, s)) {
      error = std::string(key) + " must be seconds from 0 to 3600, not '" + std::string(value) + "'";
      return false;
    }
    (key == "load" ? rule.loadSeconds : rule.showSeconds) = s;
  } else if (key == "end") {
    AdEnd end{};
    if (!ParseAdEnd(value, end)) {
      error = "end must be finished, skipped or failed, not '" + std::string(value) + "'";
      return false;
    }
    rule.end = end;
  } else {
    error = "unknown key '" + std::string(key) + "' (fill, fail, load, show, end)";
    return false;
  }
  return true;
}

bool ParseFileEntry(const std::string& pattern, const nlohmann::json& value, BehaviourRule& rule,
                    std::string& problem) {
  if (!IsPlacementPattern(pattern)) {
    problem = "'" + pattern + "' names no placement";
    return false;
  }
  if (!value.is_object()) {
    problem = "'" + pattern + "' must hold an object";
    return false;
  }
  rule.pattern = pattern;
  for (const auto& [key, v] : value.items()) {
    if (key == "fill" && v.is_boolean()) {
      rule.fills = v.get<bool>();
    } else if (key == "fail" && v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= kMaxFailFirst) {
      // The range was tested as a long long, so the conversion to int cannot cut the number short.
      rule.failFirst = v.get<int>();
    } else if ((key == "load" || key == "show") && v.is_number()) {
      const double s = v.get<double>();
      if (!std::isfinite(s) || s < 0.0 || s > kMaxSeconds) {
        problem = "'" + pattern + "': " + key + " must be seconds from 0 to 3600";
        return false;
      }
      (key == "load" ? rule.loadSeconds : rule.showSeconds) = static_cast<float>(s);
    } else if (key == "end" && v.is_string()) {
      AdEnd end{};
      if (!ParseAdEnd(v.get<std::string>(), end)) {
        problem = "'" + pattern + "': end must be finished, skipped or failed";
        return false;
      }
      rule.end = end;
    } else {
      // A known key with a value of the wrong type ends up here too, for example "fail": 2.5 or
      // "fill": "true".
      problem = "'" + pattern + "': bad or unknown member '" + key + "'";
      return false;
    }
  }
  return true;
}

std::vector<BehaviourRule>& OptionStore() {
  // Created on first use, so it does not depend on the order in which other static objects are
  // built. There is no lock: configuring must not overlap with reading.
  static std::vector<BehaviourRule> rules;
  return rules;
}

}  // namespace

std::string_view AdEndName(AdEnd end) {
  switch (end) {
    case AdEnd::Finished: return "finished";
    case AdEnd::Skipped: return "skipped";
    case AdEnd::Failed: return "failed";
  }
  return "finished";
}

bool ParseAdEnd(std::string_view text, AdEnd& out) {
  // Compares against AdEndName so that the spellings stand in one place; a new ending has to join
  // this list as well as that switch. `out` is untouched when nothing matches.
  for (AdEnd end : {AdEnd::Finished, AdEnd::Skipped, AdEnd::Failed})
    if (text == AdEndName(end)) {
      out = end;
      return true;
    }
  return false;
}

bool IsPlacementPattern(std::string_view pattern) {
  if (pattern == "*") return true;
  // Splits at the first dot, so "video.a.b" leaves the name "a.b", which fails because an
  // identifier holds no dot.
  const size_t dot = pattern.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view service = pattern.substr(0, dot);
  const std::string_view name = pattern.substr(dot + 1);
  for (const ServicePlacements& s : kServices) {
    if (s.service != service) continue;
    if (name == "*") return true;
    if (s.placements[0].empty()) return IsIdentifier(name);
    // The padding entries are empty strings, so without the last test "audience." would be found
    // among them.
    return std::find(s.placements.begin(), s.placements.end(), name) != s.placements.end() && !name.empty();
  }
  return false;
}

bool ParseOptionRules(std::string_view option, std::vector<BehaviourRule>& rules, std::string& error) {
  // Rules are collected apart and handed over at the end, so a faulty option leaves `rules` as it
  // was. A good one replaces the old list, and an empty option clears it.
  std::vector<BehaviourRule> parsed;
  while (!option.empty()) {
    const size_t semi = option.find(';');
    const std::string_view part = Trim(option.substr(0, semi));
    option = semi == std::string_view::npos ? std::string_view{} : option.substr(semi + 1);
    // Stray semicolons are allowed. Commas are stricter: "fill=true," passes, but an empty item
    // between two commas is reported as not KEY=VALUE.
    if (part.empty()) continue;
    const size_t colon = part.find(':');
    if (colon == std::string_view::npos) {
      error = "'" + std::string(part) + "' is not PLACEMENT:KEY=VALUE,...";
      return false;
    }
    BehaviourRule rule;
    rule.pattern = std::string(Trim(part.substr(0, colon)));
    if (!IsPlacementPattern(rule.pattern)) {
      error = "'" + rule.pattern + "' names no placement";
      return false;
    }
    std::string_view props = part.substr(colon + 1);
    if (Trim(props).empty()) {
      error = "'" + rule.pattern + "' sets nothing";
      return false;
    }
    while (!props.empty()) {
      const size_t comma = props.find(',');
      const std::string_view item = Trim(props.substr(0, comma));
      props = comma == std::string_view::npos ? std::string_view{} : props.substr(comma + 1);
      if (!ParseOptionProperty(item, rule, error)) {
        error = rule.pattern + ": " + error;
        return false;
      }
    }
    parsed.push_back(std::move(rule));
  }
  rules = std::move(parsed);
  return true;
}

bool ParseFileRules(std::string_view text, std::vector<BehaviourRule>& rules, std::vector<std::string>& problems) {
  // The false turns exceptions off; malformed text comes back as a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    problems.push_back("it is not a JSON object");
    return false;
  }
  // Adds to `rules` without clearing it. True is returned even if entries were refused, so the
  // caller must look at `problems` to learn of them.
  for (const auto& [pattern, value] : doc.items()) {
    BehaviourRule rule;
    std::string problem;
    if (ParseFileEntry(pattern, value, rule, problem)) rules.push_back(std::move(rule));
    else problems.push_back(problem);
  }
  return true;
}

PlacementBehaviour Resolve(std::string_view placement, const std::vector<BehaviourRule>& fileRules,
                           const std::vector<BehaviourRule>& optionRules) {
  // Defaults come first, then the file, then the option. The layer outranks the pattern: a file's
  // "admob.banner" load of 5 gives way to the option "*:load=1".
  PlacementBehaviour b;
  ApplyLayer(placement, fileRules, b);
  ApplyLayer(placement, optionRules, b);
  return b;
}

bool ConfigureFromOption(const std::string& option, std::string& error) {
  return ParseOptionRules(option, OptionStore(), error);
}

// Refers to the live store, so a later successful ConfigureFromOption changes what the holder sees
// and invalidates iterators into it.
const std::vector<BehaviourRule>& OptionRules() { return OptionStore(); }

}  // namespace rg::ads
