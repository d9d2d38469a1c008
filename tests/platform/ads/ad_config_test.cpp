// The behaviour settings of the stand-in ad services: the option's and the file's forms, and
// which rule wins.
#include "platform/ads/ad_config.h"

#include <gtest/gtest.h>

namespace {

using rg::ads::AdEnd;
using rg::ads::BehaviourRule;
using rg::ads::PlacementBehaviour;

// Semicolons separate rules and commas separate the settings within one; the blank after the first
// semicolon must not become part of the placement's name.
TEST(AdConfig, OptionRulesSetWhatTheyName) {
  std::vector<BehaviourRule> rules;
  std::string error;
  ASSERT_TRUE(rg::ads::ParseOptionRules(
      "admob.interstitial:fail=3,load=1.5; video.rewardedVideo:end=skipped,show=2;audience.*:fill=false", rules, error))
      << error;
  ASSERT_EQ(rules.size(), 3u);

  // Resolve takes the file's rules second and the option's third, so the empty braces here mean
  // that no file takes part.
  const PlacementBehaviour interstitial = rg::ads::Resolve("admob.interstitial", {}, rules);
  EXPECT_EQ(interstitial.failFirst, 3);
  EXPECT_FLOAT_EQ(interstitial.loadSeconds, 1.5f);
  EXPECT_TRUE(interstitial.fills);
  const PlacementBehaviour video = rg::ads::Resolve("video.rewardedVideo", {}, rules);
  EXPECT_EQ(video.end, AdEnd::Skipped);
  EXPECT_FLOAT_EQ(video.showSeconds, 2.0f);
  // A star after the service's name covers all placements of that service, including this one,
  // which the option does not spell out.
  EXPECT_FALSE(rg::ads::Resolve("audience.rewarded", {}, rules).fills);

  // No rule matches this placement: a rule for another placement of the same service must not
  // spill over, so the built-in defaults come back.
  const PlacementBehaviour untouched = rg::ads::Resolve("admob.rewarded", {}, rules);
  const PlacementBehaviour defaults;
  EXPECT_TRUE(untouched.fills);
  EXPECT_EQ(untouched.failFirst, defaults.failFirst);
  EXPECT_EQ(untouched.end, AdEnd::Finished);
}

TEST(AdConfig, BadOptionsAreRefusedWithAReasonAndChangeNothing) {
  struct Case {
    const char* option;
    // A part of the message is enough, so its wording around this can change freely.
    const char* reasonHolds;
  };
  const Case cases[] = {
      {"admob.interstitial", "PLACEMENT:KEY=VALUE"},
      {"admob.popup:fill=true", "names no placement"},
      {"facebook.interstitial:fill=true", "names no placement"},
      {"video.bad name:fill=true", "names no placement"},
      {"admob.banner:", "sets nothing"},
      {"admob.banner:fill=maybe", "fill must be true or false"},
      {"admob.banner:fail=-1", "fail must be a whole number"},
      {"admob.banner:fail=2.5", "fail must be a whole number"},
      {"admob.banner:load=abc", "load must be seconds"},
      {"admob.banner:show=99999", "show must be seconds"},
      {"admob.banner:end=watched", "end must be finished, skipped or failed"},
      {"admob.banner:colour=red", "unknown key 'colour'"},
      {"admob.banner:fill", "is not KEY=VALUE"},
  };
  for (const Case& c : cases) {
    // The list starts with one recognisable rule. A refused option must leave it as the single
    // entry, so a caller's rules survive a mistake.
    std::vector<BehaviourRule> rules(1);
    rules[0].pattern = "*";
    std::string error;
    // A plain expectation lets the remaining cases run, and each message names the option that
    // misbehaved.
    EXPECT_FALSE(rg::ads::ParseOptionRules(c.option, rules, error)) << c.option;
    EXPECT_NE(error.find(c.reasonHolds), std::string::npos) << c.option << " -> " << error;
    ASSERT_EQ(rules.size(), 1u) << c.option;
    EXPECT_EQ(rules[0].pattern, "*");
  }
}

TEST(AdConfig, TheOptionWinsOverTheFileAndTheNarrowerRuleWithinEach) {
  std::vector<BehaviourRule> file;
  std::vector<std::string> problems;
  // The exact rule stands before the star on purpose: if later rules simply overwrote earlier
  // ones, the star's "failed" would win.
  ASSERT_TRUE(rg::ads::ParseFileRules(R"({
      "admob.rewarded": {"fail": 2, "end": "skipped"},
      "*": {"load": 3, "end": "failed"}
    })",
                                      file, problems));
  EXPECT_TRUE(problems.empty());
  std::vector<BehaviourRule> option;
  std::string error;
  ASSERT_TRUE(rg::ads::ParseOptionRules("*:fail=7;admob.*:load=0.25", option, error)) << error;

  const PlacementBehaviour fileOnly = rg::ads::Resolve("admob.rewarded", file, {});
  EXPECT_EQ(fileOnly.end, AdEnd::Skipped) << "the exact rule wins over '*' although it comes first";
  EXPECT_FLOAT_EQ(fileOnly.loadSeconds, 3.0f);

  // Each setting is decided separately: fail is 7 from the option's star against the file's exact
  // 2, load is 0.25 from the option against 3, and end falls through to the file because no option
  // rule sets it.
  const PlacementBehaviour both = rg::ads::Resolve("admob.rewarded", file, option);
  EXPECT_EQ(both.failFirst, 7) << "even the option's widest rule wins over the file";
  EXPECT_FLOAT_EQ(both.loadSeconds, 0.25f);
  EXPECT_EQ(both.end, AdEnd::Skipped);

  // The option's admob rule does not reach this service, so the file's star supplies both end and
  // load.
  const PlacementBehaviour other = rg::ads::Resolve("video.video", file, option);
  EXPECT_EQ(other.end, AdEnd::Failed);
  EXPECT_FLOAT_EQ(other.loadSeconds, 3.0f);
}

TEST(AdConfig, ADamagedFileYieldsNoRuleAndABadEntryIsLeftOut) {
  // The last two texts are well-formed JSON, yet refused because the top level has to be an
  // object.
  for (const char* text : {"", "{not json", "[1, 2]", "\"admob\""}) {
    std::vector<BehaviourRule> rules;
    std::vector<std::string> problems;
    EXPECT_FALSE(rg::ads::ParseFileRules(text, rules, problems)) << text;
    EXPECT_TRUE(rules.empty());
    EXPECT_EQ(problems.size(), 1u);
  }
  std::vector<BehaviourRule> rules;
  std::vector<std::string> problems;
  // Bad entries do not fail the file. Two of the six are good; the other four are an unknown
  // placement, a word for a number, a negative time and a bare number where an object belongs,
  // each giving one problem.
  ASSERT_TRUE(rg::ads::ParseFileRules(R"({
      "admob.banner": {"fill": false},
      "admob.popup": {"fill": false},
      "admob.interstitial": {"fail": "three"},
      "audience.rewarded": {"load": -1},
      "video.video": 5,
      "video.rewardedVideo": {"end": "finished", "show": 1}
    })",
                                      rules, problems));
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].pattern, "admob.banner");
  EXPECT_EQ(rules[1].pattern, "video.rewardedVideo");
  EXPECT_EQ(problems.size(), 4u);
}

TEST(AdConfig, ConfigureFromOptionReplacesTheEarlierRulesAndKeepsThemOnError) {
  std::string error;
  ASSERT_TRUE(rg::ads::ConfigureFromOption("admob.banner:fill=false", error));
  EXPECT_FALSE(rg::ads::ConfigureFromOption("admob.banner:fill=nope", error));
  // The refused option left the earlier rule in force, so the banner still does not fill.
  ASSERT_EQ(rg::ads::OptionRules().size(), 1u);
  EXPECT_FALSE(rg::ads::Resolve("admob.banner", {}, rg::ads::OptionRules()).fills);
  // The option's rules belong to the whole process, not to a test, so they are cleared before
  // leaving.
  ASSERT_TRUE(rg::ads::ConfigureFromOption("", error));
  EXPECT_TRUE(rg::ads::OptionRules().empty());
}

}  // namespace
