/*
 * Checks the texts a player reads around a level: the typed briefing with its Okay and Skip
 * buttons, the two typewriters on their own, and the step-by-step tutorial. A briefing is picked
 * from the controller's level list by the game manager's current level and typed in real time,
 * while the Skip button and the second typewriter count game time. The tutorial waits for its
 * steps in order and lowers the game manager's objective count at the end. The game manager
 * outlives each test, so the scenes set its values before the first frame runs.
 */
#include "game/gameplay/game_manager.h"
#include "game/gameplay/game_tutorial.h"
#include "game/gameplay/level_instruction.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/gameplay/typing.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using testing_support::TestWorld;

namespace {

// A starting panel with its typewriter, briefing text and the two buttons, reading the
// briefings of a controller that is never started (only its level list is read).
struct BriefingScene {
  explicit BriefingScene(TestWorld& world, std::vector<std::string> briefings, int level) {
    rg::Engine& engine = world.engine();
    // Levels count from 1, so level 2 reads the second entry of the list. It is set before the
    // first frame, when the briefing is chosen.
    GameManager::Instance().CurrentLevel = level;
    auto* controller = engine.CreateObject("GameController")->AddComponent<Orv_GameController>();
    controller->SetEnabled(false);
    for (std::string& text : briefings) controller->Levels.emplace_back().LevelDetails = std::move(text);

    panel = engine.CreateObject("StartingPanel");
    text = engine.CreateObject("Briefing", &panel->transform())->AddComponent<rg::Text>();
    okay = engine.CreateObject("OkayBtn", &panel->transform());
    skip = engine.CreateObject("SkipBtn", &panel->transform());
    // Okay is hidden by hand, but Skip is left showing: hiding it at the start is the
    // instruction's own job, which the skip test checks after one frame.
    okay->SetActive(false);
    typer = panel->AddComponent<AutoType>();
    typer->T = text;
    instruction = panel->AddComponent<LevelInstruction>();
    instruction->Controller = controller;
    instruction->OkayButton = okay;
    instruction->SkipButton = skip;
  }
  rg::GameObject* panel;
  rg::Text* text;
  rg::GameObject* okay;
  rg::GameObject* skip;
  AutoType* typer;
  LevelInstruction* instruction;
};

TEST(Briefing, IsTypedInRealTimeThenOffersOkay) {
  TestWorld world;
  BriefingScene scene(world, {"First one", "0123456789"}, 2);
  rg::Time::SetTimeScale(0.0f);  // typing goes on while the game stands still
  world.Frame();
  // The first letter appears in the first frame, without waiting for a pause.
  EXPECT_EQ(scene.text->text(), "0");
  world.Seconds(1.0);
  // At 0.2 s a letter, one second adds about five to the first, less a little for the extra frame
  // each takes; hence a range of four to six.
  EXPECT_GT(scene.text->text().size(), 3u);
  EXPECT_LT(scene.text->text().size(), 7u);
  EXPECT_FALSE(scene.okay->activeSelf());
  world.Seconds(1.6);  // ten letters of 0.2 s, each after a frame
  EXPECT_EQ(scene.text->text(), "0123456789");
  EXPECT_TRUE(scene.okay->activeSelf());
  EXPECT_FALSE(scene.skip->activeSelf()) << "the skip button counts game time";

  // Leaving the briefing starts the game clock again, which the test had stopped.
  scene.instruction->PlayLevel();
  EXPECT_EQ(rg::Time::timeScale(), 1.0f);
}

TEST(Briefing, SkipAppearsAfterFourSecondsOfGameTimeWhileStillTyping) {
  TestWorld world;
  // A hundred letters at 0.2 s take over 20 s, so typing is still under way when Skip appears and
  // Okay must stay hidden.
  BriefingScene scene(world, {std::string(100, 'x')}, 1);
  world.Frame();
  EXPECT_FALSE(scene.skip->activeSelf());
  // The two waits enclose the four seconds: 3.9 is just short of them, and another 0.2 goes past.
  world.Seconds(3.9);
  EXPECT_FALSE(scene.skip->activeSelf());
  world.Seconds(0.2);
  EXPECT_TRUE(scene.skip->activeSelf());
  EXPECT_TRUE(scene.typer->typing());
  EXPECT_FALSE(scene.okay->activeSelf());
}

TEST(Briefing, EmptyOrMissingBriefingsOfferOkayAtOnce) {
  const struct {
    const char* name;
    int level;
    // Null means that the case makes no claim about the log; an empty text is a valid briefing and
    // not a missing level.
    const char* logged;
  } cases[] = {
      {"empty briefing", 1, nullptr},
      {"level beyond the list", 5, "No briefing for level 5: the controller describes 1 levels"},
      {"level 0", 0, "No briefing for level 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    BriefingScene scene(world, {""}, c.level);
    // One frame has to be enough: with no letters to type there is nothing to wait for, and a
    // player must not be stuck without a button.
    world.Frame();
    EXPECT_TRUE(scene.okay->activeSelf());
    EXPECT_EQ(scene.text->text(), "");
    if (c.logged) {
      EXPECT_TRUE(world.log().Contains(c.logged));
    }
  }
}

TEST(Typing, ANewMessageReplacesTheOneBeingTypedAndLettersStayWhole) {
  TestWorld world;
  rg::GameObject* holder = world.engine().CreateObject("Typer");
  auto* text = holder->AddComponent<rg::Text>();
  auto* typer = holder->AddComponent<AutoType>();
  typer->T = text;
  // No pause leaves one letter per frame, so the intermediate texts can be collected one by one.
  typer->letterPause = 0.0f;
  int ends = 0;
  typer->OnTextTypingEnd.AddListener([&] { ++ends; });
  typer->StartTyping("abcdefgh");
  world.Frames(3);
  typer->StartTyping("Grüße");  // five letters, seven bytes
  // Starting shows the first letter at once, so the list begins with it before any frame has run.
  std::vector<std::string> shown{text->text()};
  // The limit of ten frames keeps the test from hanging should the typing never end; five letters
  // need fewer.
  for (int i = 0; i < 10 && typer->typing(); ++i) {
    world.Frame();
    if (shown.back() != text->text()) shown.push_back(text->text());
  }
  // The two letters outside ASCII take two bytes each in UTF-8. Cutting by bytes would add steps
  // that end in half a letter.
  EXPECT_EQ(shown, (std::vector<std::string>{"G", "Gr", "Grü", "Grüß", "Grüße"}));
  EXPECT_EQ(ends, 1) << "the replaced message never ends";
}

TEST(TypeWriter, RevealsOneLetterPerDelayOfGameTime) {
  TestWorld world(0.05f);
  rg::GameObject* holder = world.engine().CreateObject("Reveal");
  auto* text = holder->AddComponent<rg::Text>();
  // Must be gone after the first frame: the expected list starts with an empty text, so the reveal
  // clears the field before its first letter.
  text->SetText("placeholder");
  auto* reveal = holder->AddComponent<TypeWriterEffect>();
  reveal->fullText = "ABC";
  std::vector<std::string> shown;
  // Twelve frames of 0.05 s make 0.6 s, enough for the three letters.
  for (int frame = 0; frame < 12; ++frame) {
    world.Frame();
    if (shown.empty() || shown.back() != text->text()) shown.push_back(text->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"", "A", "AB", "ABC"}));
  EXPECT_EQ(reveal->currentText, "ABC");
}

// A tutorial with three hidden messages in a hidden panel. Steps are reported by number, counted
// from 1, while the list of messages counts from 0.
class Tutorial : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts at 2, so that completing one objective can be told from completing none or clearing
    // them.
    GameManager::Instance().Objectives = 2;
    rg::Engine& engine = world.engine();
    tutorial = engine.CreateObject("Tutorial")->AddComponent<GameTutorial>();
    panel = engine.CreateObject("MsgPanel");
    panel->SetActive(false);
    tutorial->MsgPanel = panel;
    for (int i = 0; i < 3; ++i) {
      messages.push_back(engine.CreateObject("Msg" + std::to_string(i + 1), &panel->transform()));
      messages.back()->SetActive(false);
      tutorial->Instruction.push_back(messages.back());
    }
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    // Reads each message's own flag, so a message hidden only because its panel is closed would
    // still count as shown.
    for (const rg::GameObject* m : messages) shown.push_back(m->activeSelf());
    return shown;
  }

  TestWorld world;
  GameTutorial* tutorial;
  rg::GameObject* panel;
  std::vector<rg::GameObject*> messages;
};

TEST_F(Tutorial, StepsThroughItsMessagesInOrderAndCompletesAnObjective) {
  world.Frame();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));

  tutorial->ShowInstruction(2);  // not the step being asked for
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
  tutorial->ShowInstruction(1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  world.Seconds(1.0);
  // A repeated step must not restart the wait. If it did, the second message would be due at 4 s,
  // but it is expected at 3.1.
  tutorial->ShowInstruction(1);  // again, during the gap
  // An early step is dropped and not remembered, otherwise the second message would already be
  // answered when the panel opens.
  tutorial->ShowInstruction(2);  // too early: nothing waits for it yet
  world.Seconds(2.1);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));

  tutorial->ShowInstruction(2);
  world.Seconds(3.1);
  tutorial->ShowInstruction(3);
  // The last step waits three seconds as well before it counts: nothing at 2.9, done at 3.1.
  world.Seconds(2.9);
  EXPECT_EQ(GameManager::Instance().Objectives, 2);
  world.Seconds(0.2);
  EXPECT_EQ(GameManager::Instance().Objectives, 1) << "the last step completes one objective";
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  tutorial->ShowInstruction(4);
  world.Seconds(4.0);
  EXPECT_EQ(GameManager::Instance().Objectives, 1) << "and then the tutorial stays silent";
}

TEST_F(Tutorial, WithoutMessagesItSaysSoAndIgnoresSteps) {
  // Cleared before the first frame, because that is when the tutorial looks at its list and opens
  // the panel.
  tutorial->Instruction.clear();
  world.Frame();
  EXPECT_TRUE(world.log().Contains("has no messages"));
  tutorial->ShowInstruction(1);
  world.Seconds(4.0);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(GameManager::Instance().Objectives, 2);
}

}  // namespace
