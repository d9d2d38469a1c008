// The rate pop-up's own rules: when it is due, what its answers record, and its hooks.
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "platform/packages/rate/rate_popup.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using testing_support::TestWorld;

namespace {

// Every test gets a new fixture and so a new world and zeroed hook counts, while the settings and
// the pop-up's own state live outside it and have to be put back by hand.
class RatePopup : public ::testing::Test {
 protected:
  void SetUp() override {
    rg::rate::ResetProcessState();
    rg::rate::SetConditions({});
    rg::rate::SetStoreUrl("market://details?id=com.example.game");
    rg::rate::SetHooks({.markedAsSeen = [this] { ++seen; }, .neverShowAgain = [this] { ++never; }});
  }
  // The hooks hold a pointer to this fixture. Empty ones take their place before it is destroyed,
  // or a later answer would write to counts that are gone.
  void TearDown() override { rg::rate::SetHooks({}); }

  // Clicks a button of the open pop-up through its own click event, then runs a frame before the
  // caller checks. A button that is not found ends only this helper, not the test that called it.
  void Press(const std::string& button) {
    rg::GameObject* o = world.engine().FindByPath("/RatePopup/Panel/" + button);
    ASSERT_TRUE(o) << button;
    o->GetComponent<rg::Button>()->onClick.Invoke();
    world.Frame();
  }

  TestWorld world;
  int seen = 0;
  int never = 0;
};

TEST_F(RatePopup, ItIsDueForAReturningPlayerOrAfterEnoughGoodMoments) {
  const struct {
    int firstShow, sessionsBefore;
    float seconds;
    int events;
    bool due;
  } cases[] = {
      {0, 0, 0.0f, 0, false},     // a first session
      {0, 2, 500.0f, 0, true},    // the third session, played long enough
      {0, 2, 60.0f, 0, false},    // the third session, too short so far
      {0, 0, 0.0f, 5, true},      // enough good moments
      {1, 9, 900.0f, 9, false},   // already rated
      {2, 9, 900.0f, 9, false},   // never again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstShow << " " << c.sessionsBefore << " " << c.seconds << " " << c.events);
    // Makes the next question count as a new process. Without it only the first case would add a
    // session, and the later ones would find their stored number unchanged.
    rg::rate::ResetProcessState();
    rg::Settings::DeleteAll();
    rg::Settings::SetInt("FirstShow", c.firstShow);
    rg::Settings::SetInt("NrOfSessions", c.sessionsBefore);
    rg::Settings::SetFloat("TimeSinceStart", c.seconds);
    rg::Settings::SetInt("NrOfEvents", c.events);
    EXPECT_EQ(rg::rate::IsDue(), c.due);
    EXPECT_EQ(rg::Settings::GetInt("NrOfSessions"), c.sessionsBefore + 1) << "this process counts once";
    // Asking again gives the same answer and adds nothing: 2 sessions before become 3 at the first
    // question and stay 3 at the second.
    EXPECT_EQ(rg::rate::IsDue(), c.due);
    EXPECT_EQ(rg::Settings::GetInt("NrOfSessions"), c.sessionsBefore + 1);
  }
}

TEST_F(RatePopup, CountersAtTheirTopStayThere) {
  rg::rate::ResetProcessState();
  // The greatest value an int holds, so one more would overflow; both counters have to be held
  // there instead of being added to.
  rg::Settings::SetInt("NrOfSessions", 2147483647);
  rg::Settings::SetInt("NrOfEvents", 2147483647);
  rg::rate::RegisterEvent();
  EXPECT_EQ(rg::Settings::GetInt("NrOfSessions"), 2147483647);
  EXPECT_EQ(rg::Settings::GetInt("NrOfEvents"), 2147483647);
  EXPECT_TRUE(rg::rate::IsDue()) << "a player with every good moment counted is still asked";
}

TEST_F(RatePopup, PlayTimeIsCountedFromTheClock) {
  // Asked before the 30 seconds pass, so that they fall between two calls; the stored time is read
  // after the second one.
  rg::rate::IsDue();
  world.Seconds(30.0);
  rg::rate::RegisterEvent();
  EXPECT_NEAR(rg::Settings::GetFloat("TimeSinceStart"), 30.0f, 0.1f);
  EXPECT_EQ(rg::Settings::GetInt("NrOfEvents"), 1);
}

TEST_F(RatePopup, TheAnswersRecordTheirOutcomeAndCallTheGamesHooks) {
  const struct {
    const char* button;
    int firstShow, seen, never;
    bool countersReset, opensStore;
  } cases[] = {
      {"RateBtn", 1, 1, 0, true, true},
      {"LaterBtn", 0, 0, 0, true, false},
      {"NeverBtn", 2, 0, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    seen = never = 0;
    rg::Settings::DeleteAll();
    // Seven good moments are enough on their own, as five were above, so the pop-up is due
    // whatever the other two counters say.
    rg::Settings::SetInt("NrOfEvents", 7);
    rg::Settings::SetInt("NrOfSessions", 4);
    rg::Settings::SetFloat("TimeSinceStart", 300.0f);
    int closed = 0;
    ASSERT_TRUE(rg::rate::ShowIfDue([&] { ++closed; }));
    // The list of opened pages carries over from case to case, so only its growth since this point
    // is compared.
    const size_t opened = rg::Url::Opened().size();
    Press(c.button);
    EXPECT_FALSE(rg::rate::IsShowing());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rg::Settings::GetInt("FirstShow"), c.firstShow);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(never, c.never);
    EXPECT_EQ(rg::Settings::GetInt("NrOfEvents") == 0, c.countersReset);
    EXPECT_EQ(rg::Settings::GetInt("NrOfSessions") == 0, c.countersReset);
    EXPECT_EQ(rg::Settings::GetFloat("TimeSinceStart") == 0.0f, c.countersReset);
    EXPECT_EQ(rg::Url::Opened().size(), opened + (c.opensStore ? 1 : 0));
    // Each answer gets here differently: after rating and never, FirstShow is no longer 0; after
    // later it still is, and the emptied counters hold the question back.
    EXPECT_FALSE(rg::rate::IsDue()) << "answered or postponed, it is not asked again at once";
  }
}

TEST_F(RatePopup, AskedDirectlyItShowsOnceWhateverItsCounters) {
  // With this value IsDue says no, as the cases above show, but Show does not ask it.
  rg::Settings::SetInt("FirstShow", 2);
  rg::rate::Show();
  rg::rate::Show();
  EXPECT_TRUE(rg::rate::IsShowing());
  int popups = 0;
  // Each comparison adds 1 or 0, so a second Show that built another root would make the sum 2.
  for (rg::GameObject* root : world.engine().RootObjects()) popups += root->name() == rg::rate::kRootName;
  EXPECT_EQ(popups, 1);
}

TEST_F(RatePopup, AStorePageThatCannotOpenCountsAsLaterNotAsRated) {
  for (const char* url : {"javascript:alert(1)", ""}) {
    SCOPED_TRACE(url);
    rg::rate::SetStoreUrl(url);
    rg::Settings::SetInt("NrOfEvents", 6);
    rg::rate::Show();
    const size_t opened = rg::Url::Opened().size();
    Press("RateBtn");
    // Nothing was opened, so the press ends as the later button does: FirstShow stays 0, the 6
    // events are cleared and the seen hook is not called.
    EXPECT_EQ(rg::Url::Opened().size(), opened);
    EXPECT_EQ(rg::Settings::GetInt("FirstShow"), 0);
    EXPECT_EQ(rg::Settings::GetInt("NrOfEvents"), 0);
    EXPECT_EQ(seen, 0);
  }
}

}  // namespace
