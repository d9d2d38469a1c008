// The monkey: a player who presses anything. From fixed seeds it plays the whole game with random
// commands (clicks on the controls that the dump lists, sticks, buttons, keys, scene loads,
// waits), and asserts after every one that the game still runs and that it never stands still
// with nothing to press: time stopped (time scale 0) leaves a visible button that takes the
// pointer. A crash or a sanitizer report ends the test on its own. An exit from the game's menu
// starts it again on the same data folder, as a player would.
#include "app/dump.h"
#include "content/scenes/scenes.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/virtual_input.h"
#include "platform/io/data_dir.h"
#include "platform/io/settings.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kScenes[] = {"SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection", "GamePlay"};
constexpr const char* kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
constexpr const char* kButtons[] = {"Jump", "FireBullets"};
constexpr const char* kKeys[] = {"Escape", "Space", "Return", "W", "A", "S", "D", "F", "C", "UpArrow", "LeftArrow"};
constexpr float kFrameTime = 1.0f / 60.0f;

struct MonkeyRun {
  uint64_t seed;
  const char* firstScene;
  const char* platform;
  int commands;
};

std::ostream& operator<<(std::ostream& out, const MonkeyRun& run) {
  return out << "seed " << run.seed << " from " << run.firstScene << " on " << run.platform;
}

class Monkey {
 public:
  explicit Monkey(const MonkeyRun& run) : run_(run), random_(run.seed), dataDir_(testing_support::MakeTempDir("rg-monkey")) {
    rg::Log::SetConsole(false);
    rg::DataDir::SetPath(dataDir_);
    rg::RuntimePlatform platform = rg::RuntimePlatform::Desktop;
    rg::Application::ParsePlatform(run.platform, platform);
    rg::Application::SetPlatform(platform);
    Start(run.firstScene);
  }
  ~Monkey() {
    engine_.reset();
    testing_support::RemoveTree(dataDir_);
  }

  // One random command; false (with the reason in `failure`) when the game was left stuck.
  bool Step(std::string& failure) {
    if (engine_->QuitRequested()) {
      Note("# the game quit; it starts again");
      Start(kScenes[0]);
    }
    const int roll = Uniform(0, 99);
    if (roll < 40) Click();
    else if (roll < 55) Wait(std::uniform_real_distribution<double>(0.05, 3.0)(random_));
    else if (roll < 60) Wait(std::uniform_real_distribution<double>(5.0, 40.0)(random_));
    else if (roll < 70) Axis();
    else if (roll < 80) Button();
    else if (roll < 92) Key();
    else if (roll < 97) Frames(Uniform(1, 10));
    else LoadScene(kScenes[Uniform(0, 4)]);
    return Leavable(failure);
  }

  // The last commands, as a script would have them.
  std::string Transcript() const {
    std::string text;
    for (const std::string& line : history_) text += "  " + line + "\n";
    return text;
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  void Note(std::string line) {
    history_.push_back(std::move(line));
    if (history_.size() > 40) history_.pop_front();
  }

  // A fresh process on the same data folder: only the files carry over.
  void Start(const char* scene) {
    engine_.reset();
    GameManager& game = GameManager::Instance();
    game.Initialized = false;
    game.GameStatus.reset();
    game.Objectives = 0;
    game.Jet = false;
    game.FollowCameraStart = false;
    game.CurrentLevel = Uniform(1, 20);
    game.CurrentPlayer = Uniform(1, 5);
    SaveData::Instance.reset();
    rg::Settings::Reload();
    engine_ = std::make_unique<rg::Engine>(rg::EngineOptions{.headless = true, .seed = run_.seed});
    content::RegisterScenes(*engine_);
    Note("# start in " + std::string(scene) + " with level " + std::to_string(game.CurrentLevel) + ", player " +
         std::to_string(game.CurrentPlayer));
    engine_->scenes().LoadScene(scene);
    Frames(1);
  }

  void Frames(int n) {
    Note("frames " + std::to_string(n));
    engine_->RunFrames(n, kFrameTime);
  }
  void Wait(double seconds) {
    Note("wait " + std::to_string(seconds));
    engine_->RunSeconds(seconds, kFrameTime);
  }
  void LoadScene(const char* scene) {
    Note(std::string("scene ") + scene);
    engine_->scenes().LoadScene(scene);
    engine_->RunFrames(1, kFrameTime);  // the load happens at the frame's end, the set-up in the next
  }
  void Axis() {
    const char* name = kAxes[Uniform(0, 3)];
    const float value = static_cast<float>(Uniform(-4, 4)) / 4.0f;
    Note(std::string("axis ") + name + " " + std::to_string(value));
    rg::VirtualInput::SetAxis(name, value);
  }
  void Button() {
    const char* name = kButtons[Uniform(0, 1)];
    const bool press = Uniform(0, 1) == 0;
    Note(std::string(press ? "press " : "release ") + name);
    if (press) rg::VirtualInput::PressButton(name);
    else rg::VirtualInput::ReleaseButton(name);
  }
  void Key() {
    const char* name = kKeys[Uniform(0, static_cast<int>(std::size(kKeys)) - 1)];
    const bool down = Uniform(0, 1) == 0;
    Note(std::string("key ") + name + (down ? " down" : " up"));
    input().Queue(rg::InputEvent::Key(*rg::KeyFromName(name), down));
    engine_->RunFrames(1, kFrameTime);
  }

  // A press at the centre of a control that the dump lists as shown, wherever it may be
  // covered: the pointer takes what is on top, as it would for a player.
  void Click() {
    std::vector<std::string> controls;
    const app::Json dump = app::DumpState(*engine_);
    for (const auto& o : dump["objects"])
      if (o["activeInHierarchy"].get<bool>() && o.contains("ui") && o["ui"].contains("interactable"))
        controls.push_back(o["path"].get<std::string>());
    if (controls.empty()) return Frames(1);
    const std::string& path = controls[static_cast<size_t>(Uniform(0, static_cast<int>(controls.size()) - 1))];
    rg::GameObject* target = engine_->FindByPath(path);
    rg::UISystem& ui = engine_->System<rg::UISystem>();
    ui.Layout();
    const std::optional<rg::Vec2> centre = target ? ui.ScreenCenter(*target) : std::nullopt;
    if (!centre) return Frames(1);
    Note("click " + path);
    input().QueueClick(*centre);
    engine_->RunFrames(2, kFrameTime);
  }

  // Time stopped is a state a player can leave only through a button on screen. A scene that
  // was loaded at the end of the last frame sets itself up in the next one: it is judged then.
  bool Leavable(std::string& failure) {
    if (ButtonShownWhileTimeStands(failure)) return true;
    engine_->RunFrames(1, kFrameTime);
    return ButtonShownWhileTimeStands(failure);
  }

  bool ButtonShownWhileTimeStands(std::string& failure) {
    if (engine_->QuitRequested() || engine_->time().timeScale > 0.0f) return true;
    rg::UISystem& ui = engine_->System<rg::UISystem>();
    ui.Layout();
    bool reachable = false;
    std::string shown;
    engine_->ForEachObject([&](rg::GameObject& go) {
      if (!go.activeInHierarchy()) return;
      const rg::Button* button = go.GetComponent<rg::Button>();
      if (!button) return;
      shown += " " + go.Path();
      if (!button->IsInteractable()) return;
      const std::optional<rg::Vec2> centre = ui.ScreenCenter(go);
      rg::GameObject* top = centre ? ui.Raycast(*centre) : nullptr;
      reachable = reachable || (top && top->transform().IsChildOf(go.transform()));
    });
    if (reachable) return true;
    failure = "time stands still in " + engine_->scenes().ActiveSceneName() +
              " and no shown button takes the pointer (buttons in the hierarchy:" + (shown.empty() ? " none" : shown) + ")";
    return false;
  }

  rg::InputSystem& input() { return engine_->System<rg::InputSystem>(); }

  MonkeyRun run_;
  std::mt19937_64 random_;
  std::string dataDir_;
  std::unique_ptr<rg::Engine> engine_;
  std::deque<std::string> history_;
};

class MonkeyTest : public ::testing::TestWithParam<MonkeyRun> {};

TEST_P(MonkeyTest, PlaysWithoutCrashOrDeadEnd) {
  const MonkeyRun& run = GetParam();
  Monkey monkey(run);
  for (int i = 0; i < run.commands; ++i) {
    std::string failure;
    ASSERT_TRUE(monkey.Step(failure)) << "command " << i + 1 << " of " << run << ": " << failure
                                      << "\nthe last commands:\n"
                                      << monkey.Transcript();
  }
}

// Every scene is a first scene once, and the phone's back-key rules get their turn.
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest,
                         ::testing::Values(MonkeyRun{1, "SplashScreen", "desktop", 150},
                                           MonkeyRun{2, "MainMenu", "android", 150},
                                           MonkeyRun{3, "LevelSelection", "desktop", 150},
                                           MonkeyRun{4, "PlayerSelection", "android", 150},
                                           MonkeyRun{5, "GamePlay", "desktop", 150},
                                           MonkeyRun{6, "GamePlay", "android", 150}),
                         [](const ::testing::TestParamInfo<MonkeyRun>& param) {
                           return "Seed" + std::to_string(param.param.seed) + param.param.firstScene;
                         });

}  // namespace
