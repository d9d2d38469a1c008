#include "app/runner.h"

#include "app/content_check.h"
#include "app/dump.h"
#include "app/last_resort.h"
#include "app/pilot.h"
#include "app/player_input.h"
#include "app/replay.h"
#include "app/script.h"
#include "app/window/window.h"
#include "content/scenes/scenes.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "platform/ads/ad_config.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/virtual_input.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/nav/navigation.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

// Whether `path` can take the screenshot: checked before the run, so that a long session is
// not played for a picture that cannot be kept. A file that was not there is not left behind.
bool CanWrite(const std::string& path, std::string& error) {
  struct stat info {};
  const bool existed = stat(path.c_str(), &info) == 0;
  // A folder or a device such as /dev/null is refused, because only regular files pass this test.
  if (existed && !S_ISREG(info.st_mode)) {
    error = path + " is not a file";
    return false;
  }
  // Append mode tests write access without truncating, so an existing picture survives if the run
  // later fails. It also creates a missing file, which is why that one is removed again below.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  std::fclose(file);
  if (!existed) unlink(path.c_str());
  return true;
}

// A runner session: the engine, the script being played and the recording being made.
class Session {
 public:
  // With a window the frames run on the real clock and are drawn; without one, on the
  // simulated clock of --fps.
  Session(const Options& options, std::unique_ptr<Window> window)
      : options_(options), window_(std::move(window)), engine_({.headless = !window_, .seed = options.seed}),
        frameTime_(1.0f / static_cast<float>(options.fps)),
        // A recorded or replayed session keeps the simulated clock in the window too, so that
        // the replay meets every recorded frame exactly.
        fixedClock_(!window_ || !options.record.empty() || !options.replay.empty()) {}
  ~Session();

  // `replay` is null for a live session; when it is set, `commands` is not used. Returns the exit
  // status of the program.
  int Run(const std::vector<ScriptCommand>& commands, const Recording* replay);

 private:
  void Step();
  void UseSoundDevice();
  bool Execute(const ScriptCommand& command, std::string& error);
  bool Press(const ScriptCommand& command, std::string& error);
  void Gesture(const ScriptCommand& command);
  rg::Vec2 ScreenPoint(double x, double y);
  int GestureFrames(double seconds) const;
  void Frames(long frames);
  void Seconds(double seconds);
  void ReportOutcome() const;
  void Autoplay();
  void Note(const ScriptCommand& command) {
    if (!options_.record.empty()) recording_.events.push_back({engine_.time().frameCount, command.text});
  }
  rg::InputSystem& input() { return engine_.System<rg::InputSystem>(); }

  // Only a reference, so the options have to outlive the session.
  const Options& options_;
  // Before the engine: the engine (and its sound back end on the window's device) goes first.
  std::unique_ptr<Window> window_;
  // Its initialiser reads window_ to decide on headless, which is a second reason for it to be
  // declared after the window: members are built in the order of declaration.
  rg::Engine engine_;
  // Seconds per simulated frame, 1/60 by default; the option checks keep fps between 1 and 1000,
  // so the division never meets zero.
  float frameTime_;
  bool fixedClock_;
  // Gathers events only when a recording was asked for; its options and end frame are filled in
  // once the run is over.
  Recording recording_;
};

// The body of a destructor runs before the members are destroyed, so the engine and the window
// both still exist here.
Session::~Session() {
  // The device's back end goes before SDL does.
  if (window_) engine_.System<rg::AudioSystem>().SetBackend(std::make_unique<rg::SilentAudioBackend>(engine_));
}

// One frame. In a window: the window's events become input, the frame runs on the time that
// really passed, and is drawn.
void Session::Step() {
  if (!window_) {
    engine_.Step(frameTime_);
    return;
  }
  // Events are pumped ahead of the engine's step so that this frame already sees them.
  if (!window_->PumpEvents(engine_)) {
    // Quit is only a request, which the loops around Step look at; no further frame is run or
    // drawn here.
    engine_.Quit();  // the player closed the window
    return;
  }
  const float real = window_->NextFrameTime();
  // At --fps 60 a recorded session advances by 1/60 s even if the frame really took 1/20 s, so
  // frame numbers and game time keep the same relation in the replay.
  const float dt = fixedClock_ ? frameTime_ : real;
  engine_.Step(dt);
  window_->Present(engine_, dt);
}

// Needs window_, so Run calls it only with one. A missing device is no failure: the engine keeps
// the back end it has.
void Session::UseSoundDevice() {
  std::string error;
  std::unique_ptr<rg::AudioBackend> device = window_->OpenAudio(error);
  if (!device) {
    rg::Log::Info("No sound device (" + error + "); playing without sound");
    return;
  }
  engine_.System<rg::AudioSystem>().SetBackend(std::move(device));
}

// A level that reached its outcome in this session says how it ended.
void Session::ReportOutcome() const {
  if (engine_.scenes().ActiveSceneName() != "GamePlay") return;
  const Orv_GameController* controller = GameManager::FindController();
  // While calNow is true the level counts as undecided, and nothing is reported.
  if (!controller || controller->calNow) return;
  // An optional without a value compares unequal to "Loose", so no test for emptiness is needed;
  // every status other than "Loose" is reported as won.
  const bool lost = GameManager::Instance().GameStatus == std::optional<std::string>("Loose");
  rg::Log::Info("Level " + std::to_string(controller->currentLevel) + (lost ? " lost" : " won"));
}

// Looks at the quit request before each frame, so a game that quits early ends the wait early.
void Session::Frames(long frames) {
  for (long i = 0; i < frames && !engine_.QuitRequested(); ++i) Step();
}

void Session::Seconds(double seconds) {
  if (!window_) {
    engine_.RunSeconds(seconds, frameTime_);
    return;
  }
  // The target is measured from now, so waits add up. Summed frame times can fall a hair short of
  // it, and the 1e-9 of slack keeps such a rounding error from costing one more frame.
  const double end = engine_.time().realtime + seconds - 1e-9;
  while (engine_.time().realtime < end && !engine_.QuitRequested()) Step();
}

// A press as a player makes it: the pointer goes to the element's centre and clicks there,
// so an inactive, non-interactable or covered control is refused as it would be on screen.
bool Session::Press(const ScriptCommand& command, std::string& error) {
  const bool toggle = command.kind == CommandKind::Toggle;
  rg::GameObject* target = engine_.FindByPath(command.path);
  const rg::Toggle* current = toggle && target ? target->GetComponent<rg::Toggle>() : nullptr;
  if (current && current->isOn() == command.on) return true;
  if (!PressControl(engine_, command.path, toggle, error)) return false;
  Frames(2);  // the press lands in one frame, the release in the next
  return true;
}

// A script's point (pixels of a 1280 x 720 screen from the top left) on the game's screen.
rg::Vec2 Session::ScreenPoint(double x, double y) {
  const rg::Vec2 screen = engine_.System<rg::UISystem>().screenSize();
  return {static_cast<float>(x / kScriptScreenWidth) * screen.x,
          static_cast<float>(1.0 - y / kScriptScreenHeight) * screen.y};
}

// The frames a gesture of `seconds` moves over, one step each: at least one.
int Session::GestureFrames(double seconds) const {
  return std::max(1, static_cast<int>(std::lround(seconds * options_.fps)));
}

// Drags, wheel turns and pinches go in as the window's mouse and touches do: events queued on
// the input system, a step of movement each frame.
void Session::Gesture(const ScriptCommand& command) {
  const std::vector<double>& n = command.numbers;
  switch (command.kind) {
    case CommandKind::Drag: {
      const rg::Vec2 from = ScreenPoint(n[0], n[1]);
      const rg::Vec2 to = ScreenPoint(n[2], n[3]);
      input().Queue(rg::InputEvent::Pointer(from));
      input().Queue(rg::InputEvent::Mouse(0, true));
      Frames(1);
      const int steps = GestureFrames(n[4]);
      for (int i = 1; i <= steps; ++i) {
        input().Queue(rg::InputEvent::Pointer(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps))));
        Frames(1);
      }
      input().Queue(rg::InputEvent::Mouse(0, false));
      Frames(1);
      return;
    }
    case CommandKind::Wheel:
      if (n.size() == 3) input().Queue(rg::InputEvent::Pointer(ScreenPoint(n[1], n[2])));
      input().Queue(rg::InputEvent::Wheel(static_cast<float>(n[0])));
      Frames(1);
      return;
    case CommandKind::Pinch: {
      // Two fingers level with the centre, moving apart (or together) symmetrically.
      const rg::Vec2 centre = ScreenPoint(n[0], n[1]);
      const float scale = engine_.System<rg::UISystem>().screenSize().x / static_cast<float>(kScriptScreenWidth);
      auto finger = [&](int id, float spread, bool down) {
        const rg::Vec2 at = centre + rg::Vec2((id == 0 ? -0.5f : 0.5f) * spread * scale, 0.0f);
        input().Queue(down ? rg::InputEvent::TouchDown(id, at) : rg::InputEvent::TouchMove(id, at));
      };
      const float from = static_cast<float>(n[2]);
      const float to = static_cast<float>(n[3]);
      for (int id : {0, 1}) finger(id, from, true);
      Frames(1);
      const int steps = GestureFrames(n[4]);
      for (int i = 1; i <= steps; ++i) {
        const float spread = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        for (int id : {0, 1}) finger(id, spread, false);
        Frames(1);
      }
      for (int id : {0, 1}) {
        const rg::Vec2 at = centre + rg::Vec2((id == 0 ? -0.5f : 0.5f) * to * scale, 0.0f);
        input().Queue(rg::InputEvent::TouchUp(id, at));
      }
      Frames(1);
      return;
    }
    default:
      return;
  }
}

// The pilot plays: each frame its input goes through the same commands a script gives, and is
// recorded as they are. A level without a countdown could go on for ever; the run's --seconds
// (or a long default) bound it.
void Session::Autoplay() {
  constexpr double kLongestRun = 900.0;
  Pilot pilot(engine_, options_.seed);
  const double end = options_.seconds.value_or(kLongestRun);
  const long frames = options_.frames.value_or(-1);
  while (!engine_.QuitRequested() && !pilot.Finished() && engine_.time().realtime < end &&
         (frames < 0 || engine_.time().frameCount < frames)) {
    for (const std::string& line : pilot.Decide()) {
      ScriptError parseError{};
      const std::optional<ScriptCommand> command = ParseLine(line, 0, parseError);
      std::string error = parseError.reason;
      NoteInput("autoplay: " + line);
      if (!command || !Execute(*command, error)) pilot.Refused(line, error);
    }
    Step();
  }
  rg::Log::Info(pilot.Summary());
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
      engine_.scenes().LoadScene(command.name);
      return true;
    case CommandKind::Dump:
      return WriteDump(engine_, command.name, error);
    case CommandKind::Drag:
    case CommandKind::Wheel:
    case CommandKind::Pinch:
      Note(command);
      Gesture(command);
      return true;
  }
  return true;
}

int Session::Run(const std::vector<ScriptCommand>& commands, const Recording* replay) {
  if (window_) UseSoundDevice();
  content::RegisterScenes(engine_);
  const std::string first = options_.scene.empty() ? engine_.scenes().SceneName(0) : options_.scene;
  if (engine_.scenes().BuildIndex(first) < 0) {
    std::fprintf(stderr, "robot-game: there is no scene named '%s'\n", first.c_str());
    return 2;
  }
  if (options_.level) GameManager::Instance().CurrentLevel = *options_.level;
  if (options_.player) GameManager::Instance().CurrentPlayer = *options_.player;
  if (!options_.record.empty()) CaptureDataFiles(rg::DataDir::Path(), recording_);
  // Each level's navigation mesh is made once and then loaded from the data folder: making it
  // is most of a level's start. A folder held by another game keeps none.
  if (rg::DataDir::Ensure()) rg::NavMesh::Settings(engine_).cacheFolder = rg::JoinPath(rg::DataDir::Path(), "navmesh");
  rg::Log::Info("robot-game " + std::string(rg::Application::version()) + " starts in scene " + first);
  engine_.scenes().LoadScene(first);

  int status = 0;
  if (replay) {
    size_t next = 0;
    while (engine_.time().frameCount < replay->endFrame && !engine_.QuitRequested()) {
      for (; next < replay->events.size() && replay->events[next].frame <= engine_.time().frameCount; ++next) {
        NoteInput("replay:" + std::to_string(next + 1) + ": " + replay->events[next].command);
        ScriptError parseError{};
        auto command = ParseLine(replay->events[next].command, static_cast<int>(next) + 1, parseError);
        std::string error = parseError.reason;
        if (!command || !Execute(*command, error)) {
          std::fprintf(stderr, "replay:%zu: %s\n", next + 1, error.c_str());
          return 2;
        }
      }
      Step();
    }
  } else if (options_.autoplay) {
    Autoplay();
  } else if (!options_.script.empty()) {
    for (const ScriptCommand& command : commands) {
      NoteInput("script:" + std::to_string(command.line) + ": " + command.text);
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
  } else if (options_.seconds || !window_) {
    Seconds(options_.seconds.value_or(10.0));  // without a limit a headless run plays ten seconds
  } else {
    while (!engine_.QuitRequested()) Step();  // a window plays until it is closed or the game quits
  }

  ReportOutcome();
  char summary[200];
  std::snprintf(summary, sizeof summary, "Run ended after %d frames, %.2f s of game time, in scene %s",
                engine_.time().frameCount, engine_.time().time, engine_.scenes().ActiveSceneName().c_str());
  rg::Log::Info(summary);
  if (window_) rg::Log::Info(window_->Statistics());

  NoteInput("the end of the run");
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
  if (!options_.screenshot.empty() && window_) {
    std::string error;
    if (window_->WriteScreenshot(engine_, options_.screenshot, error)) {
      rg::Log::Info("Screenshot written to " + options_.screenshot);
    } else {
      std::fprintf(stderr, "robot-game: the screenshot was not written: %s\n", error.c_str());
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
    NoteInput("the recording " + options.replay);
    std::string error;
    if (!ReadRecording(options.replay, replay, error)) {
      std::fprintf(stderr, "robot-game: cannot replay %s: %s\n", options.replay.c_str(), error.c_str());
      return 2;
    }
    ApplyRecordedOptions(replay, options);
  }
  std::vector<ScriptCommand> commands;
  if (!options.script.empty() && options.replay.empty()) {
    NoteInput("the script " + options.script);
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
  if (!options.record.empty()) {
    // A recording holds input only; a scene load in it would not be a session a player had.
    for (const ScriptCommand& command : commands)
      if (command.kind == CommandKind::Scene) {
        std::fprintf(stderr, "%s\n",
                     ScriptError{command.line, "a recorded session takes input only; '" + command.text +
                                                   "' cannot be recorded (start it with --scene)"}
                         .Format()
                         .c_str());
        return 2;
      }
  }

  if (!options.logFile.empty() && !rg::Log::SetFile(options.logFile)) return 1;
  // A replay or a content check never touches the player's own progress unless asked to: the
  // check then judges the content alone, whatever the player's save holds, and a game that is
  // running on the player's folder does not stop it.
  std::string scratchFolder;
  const bool contentTool = options.checkContent || options.bakeNavmesh;
  if (options.dataDir.empty() && (!options.replay.empty() || contentTool)) {
    std::string folder = contentTool ? "/tmp/robot-game-check-XXXXXX" : "/tmp/robot-game-replay-XXXXXX";
    if (!mkdtemp(folder.data())) {
      std::fprintf(stderr, "robot-game: cannot create a folder for the %s\n", contentTool ? "check" : "replay");
      return 1;
    }
    options.dataDir = folder;
    if (contentTool) scratchFolder = folder;
  }
  if (!options.dataDir.empty()) rg::DataDir::SetPath(options.dataDir);
  NoteInput("the data folder " + rg::DataDir::Path());
  if (!options.replay.empty()) {
    std::string error;
    if (!rg::DataDir::Ensure()) {
      std::fprintf(stderr, "robot-game: cannot prepare the replay's data folder %s (see the log)\n",
                   rg::DataDir::Path().c_str());
      return 1;
    }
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
  if (contentTool) {
    const int status = options.bakeNavmesh ? BakeNavMeshes() : CheckContent();
    std::error_code ignored;
    if (!scratchFolder.empty()) std::filesystem::remove_all(scratchFolder, ignored);
    return status;
  }
  // The pilot plays a level: it starts where a level starts.
  if (options.autoplay && options.scene.empty()) options.scene = "GamePlay";

  // Scripts and replays are automation: they play headless unless a window is asked for.
  const bool wantWindow =
      options.window || (!options.headless && HasDisplay() && options.script.empty() && options.replay.empty());
  std::unique_ptr<Window> window;
  if (wantWindow) {
    std::string error;
    window = Window::Open(1280, 720, error);
    if (!window && options.window) {
      std::fprintf(stderr, "robot-game: cannot open a window: %s\n", error.c_str());
      return 2;
    }
    if (!window) rg::Log::Info("No window could be opened, running headless: " + error);
  }
  if (!options.screenshot.empty()) {
    std::string error;
    if (!window) {
      std::fprintf(stderr, "robot-game: --screenshot needs a window, and this run has none\n");
      return 2;
    }
    if (!CanWrite(options.screenshot, error)) {
      std::fprintf(stderr, "robot-game: bad value for --screenshot: %s\n", error.c_str());
      return 2;
    }
  }
  rg::Application::SetHeadless(!window);
  // The hold on the data folder is taken before anything is read from it: a second game on the
  // same folder says so now and plays without saving.
  rg::DataDir::Ensure();

  Session session(options, std::move(window));
  return session.Run(commands, options.replay.empty() ? nullptr : &replay);
}

}  // namespace app
