#include "app/runner.h"

#include "app/content_check.h"
#include "app/dump.h"
#include "app/replay.h"
#include "app/script.h"
#include "content/scenes/scenes.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "platform/ads/ad_config.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/virtual_input.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/ui/ui.h"

#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

// A runner session: the engine, the script being played and the recording being made.
class Session {
 public:
  explicit Session(const Options& options)
      : options_(options), engine_({.headless = true, .seed = options.seed}),
        frameTime_(1.0f / static_cast<float>(options.fps)) {}

  int Run(const std::vector<ScriptCommand>& commands, const Recording* replay);

 private:
  bool Execute(const ScriptCommand& command, std::string& error);
  bool Press(const ScriptCommand& command, std::string& error);
  void Frames(long frames);
  void Seconds(double seconds);
  void ReportOutcome() const;
  void Note(const ScriptCommand& command) {
    if (!options_.record.empty()) recording_.events.push_back({engine_.time().frameCount, command.text});
  }
  rg::InputSystem& input() { return engine_.System<rg::InputSystem>(); }

  const Options& options_;
  rg::Engine engine_;
  float frameTime_;
  Recording recording_;
};

// A level that reached its outcome in this session says how it ended.
void Session::ReportOutcome() const {
  if (engine_.scenes().ActiveSceneName() != "GamePlay") return;
  const Orv_GameController* controller = GameManager::FindController();
  if (!controller || controller->calNow) return;
  const bool lost = GameManager::Instance().GameStatus == std::optional<std::string>("Loose");
  rg::Log::Info("Level " + std::to_string(controller->currentLevel) + (lost ? " lost" : " won"));
}

void Session::Frames(long frames) {
  for (long i = 0; i < frames && !engine_.QuitRequested(); ++i) engine_.Step(frameTime_);
}

void Session::Seconds(double seconds) { engine_.RunSeconds(seconds, frameTime_); }

// A press as a player makes it: the pointer goes to the element's centre and clicks there,
// so an inactive, non-interactable or covered control is refused as it would be on screen.
bool Session::Press(const ScriptCommand& command, std::string& error) {
  rg::GameObject* target = engine_.FindByPath(command.path);
  if (!target) {
    error = "no object at " + command.path;
    return false;
  }
  rg::Selectable* control = command.kind == CommandKind::Toggle
                                ? static_cast<rg::Selectable*>(target->GetComponent<rg::Toggle>())
                                : static_cast<rg::Selectable*>(target->GetComponent<rg::Button>());
  if (!control) {
    error = std::string("no ") + (command.kind == CommandKind::Toggle ? "toggle" : "button") + " at " + command.path;
    return false;
  }
  if (command.kind == CommandKind::Toggle && static_cast<rg::Toggle*>(control)->isOn() == command.on) return true;
  if (!target->activeInHierarchy()) {
    error = command.path + " is not active";
    return false;
  }
  if (!control->IsInteractable()) {
    error = command.path + " is not interactable";
    return false;
  }
  rg::UISystem& ui = engine_.System<rg::UISystem>();
  ui.Layout();
  const std::optional<rg::Vec2> at = ui.ScreenCenter(*target);
  if (!at) {
    error = command.path + " is not on a canvas";
    return false;
  }
  const rg::Vec2 centre = *at;
  rg::GameObject* top = ui.Raycast(centre);
  if (!top || !top->transform().IsChildOf(target->transform())) {
    error = command.path + " is covered by " + (top ? top->Path() : std::string("nothing that takes the pointer"));
    return false;
  }
  input().QueueClick(centre);
  Frames(2);  // the press lands in one frame, the release in the next
  return true;
}

bool Session::Execute(const ScriptCommand& command, std::string& error) {
  if (command.kind != CommandKind::Wait && command.kind != CommandKind::Frames)
    rg::Log::Info("script: " + command.text);
  switch (command.kind) {
    case CommandKind::Wait:
      Seconds(command.number);
      return true;
    case CommandKind::Frames:
      Frames(static_cast<long>(command.number));
      return true;
    case CommandKind::Click:
    case CommandKind::Toggle:
      Note(command);
      return Press(command, error);
    case CommandKind::Axis:
      Note(command);
      rg::VirtualInput::SetAxis(command.path, static_cast<float>(command.number));
      return true;
    case CommandKind::Press:
      Note(command);
      rg::VirtualInput::PressButton(command.path);
      return true;
    case CommandKind::Release:
      Note(command);
      rg::VirtualInput::ReleaseButton(command.path);
      return true;
    case CommandKind::Key: {
      rg::KeyCode key = rg::KeyCode::None;
      if (!rg::KeyFromName(command.path, key)) {
        error = "unknown key '" + command.path + "'";
        return false;
      }
      Note(command);
      input().Queue(rg::InputEvent::Key(key, command.on));
      return true;
    }
    case CommandKind::Send: {
      rg::GameObject* target = engine_.FindByPath(command.path);
      if (!target) {
        error = "no object at " + command.path;
        return false;
      }
      bool receiver = false;
      for (const auto& c : target->components()) receiver = receiver || c->Type().FindMethod(command.name);
      if (!receiver) {
        error = "nothing at " + command.path + " takes the message " + command.name;
        return false;
      }
      Note(command);
      target->SendMessage(command.name, ParseArgument(command.argument));
      return true;
    }
    case CommandKind::Scene:
      if (engine_.scenes().BuildIndex(command.name) < 0) {
        error = "no scene named " + command.name;
        return false;
      }
      Note(command);
      engine_.scenes().LoadScene(command.name);
      return true;
    case CommandKind::Dump:
      return WriteDump(engine_, command.name, error);
  }
  return true;
}

int Session::Run(const std::vector<ScriptCommand>& commands, const Recording* replay) {
  content::RegisterScenes(engine_);
  const std::string first = options_.scene.empty() ? engine_.scenes().SceneName(0) : options_.scene;
  if (engine_.scenes().BuildIndex(first) < 0) {
    std::fprintf(stderr, "robot-game: there is no scene named '%s'\n", first.c_str());
    return 2;
  }
  if (options_.level) GameManager::Instance().CurrentLevel = *options_.level;
  if (options_.player) GameManager::Instance().CurrentPlayer = *options_.player;
  if (!options_.record.empty()) CaptureDataFiles(rg::DataDir::Path(), recording_);
  rg::Log::Info("robot-game " + std::string(rg::Application::version()) + " starts in scene " + first);
  engine_.scenes().LoadScene(first);

  int status = 0;
  if (replay) {
    size_t next = 0;
    while (engine_.time().frameCount < replay->endFrame && !engine_.QuitRequested()) {
      for (; next < replay->events.size() && replay->events[next].frame <= engine_.time().frameCount; ++next) {
        ScriptError parseError{};
        auto command = ParseLine(replay->events[next].command, static_cast<int>(next) + 1, parseError);
        std::string error = parseError.reason;
        if (!command || !Execute(*command, error)) {
          std::fprintf(stderr, "replay:%zu: %s\n", next + 1, error.c_str());
          return 2;
        }
      }
      engine_.Step(frameTime_);
    }
  } else if (!options_.script.empty()) {
    for (const ScriptCommand& command : commands) {
      std::string error;
      if (!Execute(command, error)) {
        std::fprintf(stderr, "%s\n", ScriptError{command.line, error}.Format().c_str());
        status = 2;
        break;
      }
      if (engine_.QuitRequested()) break;
    }
    if (options_.frames) Frames(*options_.frames);
    else if (options_.seconds) Seconds(*options_.seconds);
  } else if (options_.frames) {
    Frames(*options_.frames);
  } else {
    Seconds(options_.seconds.value_or(10.0));  // without a limit a headless run plays ten seconds
  }

  ReportOutcome();
  char summary[200];
  std::snprintf(summary, sizeof summary, "Run ended after %d frames, %.2f s of game time, in scene %s",
                engine_.time().frameCount, engine_.time().time, engine_.scenes().ActiveSceneName().c_str());
  rg::Log::Info(summary);

  if (!options_.record.empty()) {
    recording_.endFrame = engine_.time().frameCount;
    recording_.options = options_;
    std::string error;
    if (!WriteRecording(recording_, options_.record, error)) {
      std::fprintf(stderr, "robot-game: the recording was not written: %s\n", error.c_str());
      status = status ? status : 1;
    }
  }
  if (!options_.dump.empty()) {
    std::string error;
    if (!WriteDump(engine_, options_.dump, error)) {
      std::fprintf(stderr, "robot-game: the dump was not written: %s\n", error.c_str());
      status = status ? status : 1;
    }
  }
  return status;
}

}  // namespace

int Run(const Options& given) {
  Options options = given;
  Recording replay;
  if (!options.replay.empty()) {
    std::string error;
    if (!ReadRecording(options.replay, replay, error)) {
      std::fprintf(stderr, "robot-game: cannot replay %s: %s\n", options.replay.c_str(), error.c_str());
      return 2;
    }
    ApplyRecordedOptions(replay, options);
  }
  std::vector<ScriptCommand> commands;
  if (!options.script.empty() && options.replay.empty()) {
    std::string readError;
    auto text = rg::ReadTextFile(options.script, &readError);
    if (!text) {
      std::fprintf(stderr, "robot-game: %s\n", readError.c_str());
      return 2;
    }
    ScriptError error{};
    auto parsed = ParseScript(*text, error);
    if (!parsed) {
      std::fprintf(stderr, "%s\n", error.Format().c_str());
      return 2;
    }
    commands = std::move(*parsed);
  }

  if (!options.logFile.empty() && !rg::Log::SetFile(options.logFile)) return 1;
  if (!options.replay.empty() && options.dataDir.empty()) {
    // A replay never touches the player's own progress unless asked to.
    std::string folder = "/tmp/robot-game-replay-XXXXXX";
    if (!mkdtemp(folder.data())) {
      std::fprintf(stderr, "robot-game: cannot create a folder for the replay\n");
      return 1;
    }
    options.dataDir = folder;
  }
  if (!options.dataDir.empty()) rg::DataDir::SetPath(options.dataDir);
  if (!options.replay.empty()) {
    std::string error;
    if (!RestoreDataFiles(replay, rg::DataDir::Path(), error)) {
      std::fprintf(stderr, "robot-game: cannot prepare the replay's data folder: %s\n", error.c_str());
      return 1;
    }
  }
  rg::RuntimePlatform platform = rg::RuntimePlatform::Desktop;
  rg::Application::ParsePlatform(options.platform, platform);
  rg::Application::SetPlatform(platform);
  if (!options.ads.empty()) {
    std::string error;
    if (!rg::ads::ConfigureFromOption(options.ads, error)) {
      std::fprintf(stderr, "robot-game: bad value for --ads: %s\n", error.c_str());
      return 2;
    }
  }
  const bool headless = options.headless || !HasDisplay() || !options.script.empty() || !options.replay.empty() ||
                        options.checkContent;
  if (!headless) rg::Log::Info("The window is not available in this build; running headless");
  rg::Application::SetHeadless(true);

  if (options.checkContent) return CheckContent();
  Session session(options);
  return session.Run(commands, options.replay.empty() ? nullptr : &replay);
}

}  // namespace app
