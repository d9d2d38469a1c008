// The window as a desktop drives it: SDL's own events pushed into a real window on a virtual X
// display (Xvfb), pumped into the game by the window's event path, one frame at a time. What
// the window does with the mouse, the keys, a gamepad, its focus and its mode is read back from
// the game and from SDL.
//
// Without Xvfb, or where it offers no usable OpenGL, the tests are skipped with the reason.
#include "app/window/window.h"
#include "content/scenes/scenes.h"
#include "game/gameplay/game_manager.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input_system.h"
#include "platform/input/virtual_input.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/ui/ui_system.h"
#include "tests/support/test_world.h"
#include "tests/support/virtual_display.h"

#include <SDL.h>
#include <stb/stb_image.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using testing_support::VirtualDisplay;

constexpr float kFrame = 1.0f / 60.0f;

class WindowSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new VirtualDisplay();
    if (!display_->display().empty()) setenv("DISPLAY", display_->display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("RG_CONTENT_DIR", RG_TEST_CONTENT_DIR, 0);
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_->display().empty()) GTEST_SKIP() << display_->why();
    dir_ = testing_support::MakeTempDir("rg-window-session");
    setenv("HOME", dir_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    rg::DataDir::SetPath(dir_ + "/data");
    rg::Settings::Reload();
    rg::Application::SetFocused(true);
  }
  void TearDown() override {
    Close();
    if (!dir_.empty()) testing_support::RemoveTree(dir_);
  }

  // The window, and the game in it at `scene` (a level: level 1 with the first robot).
  bool Open(const std::string& scene) {
    std::string error;
    window_ = app::Window::Open(1280, 720, error);
    if (!window_) {
      skip_ = "no window on the virtual display: " + error;
      return false;
    }
    rg::Application::SetHeadless(false);
    engine_ = std::make_unique<rg::Engine>(rg::EngineOptions{.headless = false, .seed = 1});
    content::RegisterScenes(*engine_);
    GameManager::Instance().CurrentLevel = 1;
    GameManager::Instance().CurrentPlayer = 1;
    engine_->scenes().LoadScene(scene);
    Frames(3);
    return true;
  }
  void Close() {
    engine_.reset();
    window_.reset();
    rg::Application::SetHeadless(true);
  }
  // Plays a level past its briefing, as the briefing's own buttons do.
  void SkipBriefing() {
    rg::GameObject* briefing = engine_->FindByPath("/Canvas/StartingPanel");
    ASSERT_NE(briefing, nullptr);
    briefing->SendMessage("Hide");
    briefing->SendMessage("PlayLevel");
    Frames(3);
  }
  void Frames(int n, bool draw = false) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(window_->PumpEvents(*engine_));
      engine_->Step(kFrame);
      if (draw) window_->Present(*engine_, kFrame);
    }
  }
  static SDL_Window* SdlWindow() { return SDL_GL_GetCurrentWindow(); }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void Key(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
  static void PadButton(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
  // At a point of the window, in its units from the top-left corner.
  static void MouseButton(Uint8 button, bool down, int x = 640, int y = 360) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  // A left click where a 1280 x 720 window has the point, scaled to the window's size.
  void Click(int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(SdlWindow(), &w, &h);
    const int wx = x * w / 1280, wy = y * h / 720;
    Tap([&](bool down) { MouseButton(SDL_BUTTON_LEFT, down, wx, wy); });
  }
  static void MouseMotion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 640;
    e.motion.y = 360;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
  }
  static void WindowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(what);
    e.window.windowID = SDL_GetWindowID(SdlWindow());
    Push(e);
  }
  // A tap: down in one frame, up in the next, as a player presses.
  void Tap(const std::function<void(bool)>& press) {
    press(true);
    Frames(1);
    press(false);
    Frames(2);
  }

  bool Shown(const std::string& path) const {
    const rg::GameObject* o = engine_->FindByPath(path);
    return o && o->activeInHierarchy();
  }
  float TimeScale() const { return engine_->time().timeScale; }

  static VirtualDisplay* display_;
  std::string dir_;
  std::string skip_;
  std::unique_ptr<app::Window> window_;
  std::unique_ptr<rg::Engine> engine_;
};
VirtualDisplay* WindowSession::display_ = nullptr;

#define OPEN_OR_SKIP(scene) \
  if (!Open(scene)) GTEST_SKIP() << skip_

TEST_F(WindowSession, KeysAndPadButtonsPressTheLevelsOnScreenControls) {
  OPEN_OR_SKIP("GamePlay");
  SkipBriefing();
  struct Case {
    const char* what;
    std::function<void(bool)> press;
    const char* panel;  // opened by the first press and closed by the second
  };
  const Case cases[] = {
      {"the B key", [](bool down) { Key(SDLK_b, down); }, "/Canvas/StorePanel"},
      {"the pad's D-pad right", [](bool down) { PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, down); }, "/Canvas/StorePanel"},
      {"Escape", [](bool down) { Key(SDLK_ESCAPE, down); }, "/Canvas/PauseMenu"},
      {"the pad's Start", [](bool down) { PadButton(SDL_CONTROLLER_BUTTON_START, down); }, "/Canvas/PauseMenu"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(Shown(c.panel)) << c.what;
    Tap(c.press);
    EXPECT_TRUE(Shown(c.panel)) << c.what;
    EXPECT_EQ(TimeScale(), 0.0f) << c.what;
    Tap(c.press);
    EXPECT_FALSE(Shown(c.panel)) << c.what << " closes what it opened";
    EXPECT_EQ(TimeScale(), 1.0f) << c.what;
  }
}

TEST_F(WindowSession, TheMouseTurnsTheViewWhileTheRobotAimsAndIsLetGoOnPause) {
  OPEN_OR_SKIP("GamePlay");
  SkipBriefing();
  rg::InputSystem& input = engine_->System<rg::InputSystem>();
  EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the pointer is free until the robot aims";

  Tap([](bool down) { MouseButton(SDL_BUTTON_RIGHT, down); });  // aim
  Frames(1);
  ASSERT_TRUE(input.cursorLocked()) << "the right button aims";
  EXPECT_TRUE(SDL_GetRelativeMouseMode());

  // The look axes follow the mouse's movement at the player's sensitivity and direction.
  struct Case {
    float sensitivity;
    bool invert;
    int dx, dy;
    float x, y;  // the look axes of that frame
  };
  const float k = rg::InputSystem::kMouseLookPerPixel;
  const Case cases[] = {
      {1.0f, false, 10, 0, 10 * k, 0.0f},
      {2.0f, false, 10, 0, 20 * k, 0.0f},
      {1.0f, false, 0, 10, 0.0f, -10 * k},  // the mouse moved down: the view looks down
      {1.0f, true, 0, 10, 0.0f, 10 * k},
  };
  for (const Case& c : cases) {
    input.lookSensitivity = c.sensitivity;
    input.invertLook = c.invert;
    MouseMotion(c.dx, c.dy);
    Frames(1);
    EXPECT_NEAR(rg::VirtualInput::GetAxis("Mouse X"), c.x, 1e-4f) << c.sensitivity << (c.invert ? " inverted" : "");
    EXPECT_NEAR(rg::VirtualInput::GetAxis("Mouse Y"), c.y, 1e-4f) << c.sensitivity << (c.invert ? " inverted" : "");
  }

  // The pad's right stick looks the same way, at the same sensitivity.
  input.lookSensitivity = 2.0f;
  input.invertLook = true;
  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  stick.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTY;
  stick.caxis.value = 32767;  // pushed down
  Push(stick);
  Frames(1);
  EXPECT_NEAR(rg::VirtualInput::GetAxis("Mouse Y"), 2.0f, 1e-3f) << "inverted: down looks up, twice as far";
  stick.caxis.value = 0;
  Push(stick);
  Frames(1);

  Tap([](bool down) { Key(SDLK_ESCAPE, down); });
  Frames(1);
  EXPECT_TRUE(Shown("/Canvas/PauseMenu"));
  EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the pause menu has the pointer back";
  Tap([](bool down) { Key(SDLK_ESCAPE, down); });
  Frames(1);
  EXPECT_TRUE(SDL_GetRelativeMouseMode()) << "resumed, still aiming";
}

TEST_F(WindowSession, ThePadsFocusIsOutlinedOnScreen) {
  OPEN_OR_SKIP("MainMenu");
  // Just left of the rate button, which runs from 480 to 800 pixels across and 315 to 385 down.
  auto outlined = [&] {
    const std::string path = dir_ + "/shot.png";
    std::string error;
    EXPECT_TRUE(window_->WriteScreenshot(*engine_, path, error)) << error;
    int w = 0, h = 0, channels = 0;
    unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!rgb || w != 1280) {
      stbi_image_free(rgb);
      return false;
    }
    const unsigned char* p = rgb + (350 * w + 477) * 3;
    const bool white = p[0] > 230 && p[1] > 230 && p[2] > 230;
    stbi_image_free(rgb);
    return white;
  };
  EXPECT_FALSE(outlined());
  Tap([](bool down) { PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, down); });
  ASSERT_EQ(engine_->System<rg::UISystem>().focused(), engine_->FindByPath("/Canvas/RateBtn"));
  EXPECT_TRUE(outlined());
}

TEST_F(WindowSession, ALevelThatLosesTheFocusPausesUntilThePlayerResumes) {
  OPEN_OR_SKIP("GamePlay");
  SkipBriefing();
  ASSERT_EQ(TimeScale(), 1.0f);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(2);
  EXPECT_TRUE(Shown("/Canvas/PauseMenu"));
  EXPECT_EQ(TimeScale(), 0.0f);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frames(2);
  EXPECT_TRUE(Shown("/Canvas/PauseMenu")) << "the player resumes when ready";
}

TEST_F(WindowSession, FullScreenByF11OrAltEnterAndTheWindowsSizeAndModeAreKeptForTheNextStart) {
  OPEN_OR_SKIP("MainMenu");
  auto full = [] { return (SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  ASSERT_FALSE(full());
  Tap([](bool down) { Key(SDLK_F11, down); });
  EXPECT_TRUE(full());
  EXPECT_EQ(rg::Settings::GetInt("WindowFullscreen"), 1);
  EXPECT_TRUE(rg::Screen::fullScreen()) << "the settings screen shows it";
  Tap([](bool down) { Key(SDLK_RETURN, down, KMOD_LALT); });
  EXPECT_FALSE(full());
  EXPECT_EQ(rg::Settings::GetInt("WindowFullscreen"), 0);

  // The settings screen asks for a size through the game's screen requests.
  rg::Screen::SetResolution(1024, 576);
  Frames(3);
  int w = 0, h = 0;
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 576);
  SDL_SetWindowPosition(SdlWindow(), 120, 90);  // the player drags it aside
  for (int i = 0; i < 10; ++i) {  // the display server's word that it moved
    Frames(1);
    SDL_Delay(10);
  }
  Tap([](bool down) { Key(SDLK_F11, down); });
  Close();  // the player quits in full screen

  ASSERT_TRUE(Open("MainMenu"));
  EXPECT_TRUE(full()) << "the mode is kept";
  Tap([](bool down) { Key(SDLK_F11, down); });
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  EXPECT_EQ(w, 1024) << "back to the size kept for the window";
  EXPECT_EQ(h, 576);
  int x = 0, y = 0;
  SDL_GetWindowPosition(SdlWindow(), &x, &y);
  EXPECT_EQ(x, 120) << "and to its place";
  EXPECT_EQ(y, 90);
}

TEST_F(WindowSession, TheSettingsScreensFullScreenAndSizeReachTheWindowByTheMouse) {
  OPEN_OR_SKIP("MainMenu");
  auto full = [] { return (SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  Click(170, 360);  // Settings, on the left of the menu
  ASSERT_TRUE(Shown("/Canvas/SettingsPanel"));
  Click(430, 480);  // Change size: 1280 x 720 becomes 1600 x 900
  Frames(2);
  int w = 0, h = 0;
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 900);
  Click(430, 420);  // the Full screen toggle
  Frames(2);
  EXPECT_TRUE(full());
  EXPECT_EQ(rg::Settings::GetInt("WindowFullscreen"), 1);
  Click(430, 420);
  Frames(2);
  EXPECT_FALSE(full());
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  EXPECT_EQ(w, 1600) << "back at the size the settings chose";
  EXPECT_EQ(rg::Settings::GetInt("WindowWidth"), 1600);
}

TEST_F(WindowSession, F12KeepsAPictureInThePlayersPicturesFolderAndSaysWhere) {
  // The desktop's own name for the folder, as its user folders file gives it.
  rg::MakeDirectories(dir_ + "/.config");
  rg::WriteFileAtomic(dir_ + "/.config/user-dirs.dirs", "# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  OPEN_OR_SKIP("MainMenu");
  rg::LogCapture log;
  for (int i = 0; i < 2; ++i) {
    Key(SDLK_F12, true);
    Frames(1, true);
    Key(SDLK_F12, false);
    Frames(1, true);
  }
  std::vector<std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/Bilder")) pictures.push_back(entry.path().string());
  ASSERT_EQ(pictures.size(), 2u) << "two presses in the same second keep two pictures";
  for (const std::string& picture : pictures) {
    EXPECT_NE(picture.find("robot-game-"), std::string::npos) << picture;
    EXPECT_GT(std::filesystem::file_size(picture), 1000u) << picture;
    EXPECT_TRUE(log.Contains("Screenshot saved to " + picture)) << picture;
  }
}

}  // namespace
