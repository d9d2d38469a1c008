// The window, driven as a player's desktop would show it: under a virtual X display (Xvfb,
// Mesa's software OpenGL), read back through its screenshots. Pictures are compared by simple
// properties (sizes, a colour at a known place, how varied they are), never pixel by pixel.
//
// Without Xvfb, or where it offers no usable OpenGL, the tests are skipped with the reason.
#include "platform/io/files.h"
#include "tests/support/run_game.h"
#include "tests/support/test_world.h"
#include "tests/support/virtual_display.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using Json = nlohmann::json;
using testing_support::RunGame;
using testing_support::VirtualDisplay;

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // (x, y) from the top-left corner.
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  int Distance(int x1, int y1, int x2, int y2) const {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(At(x1, y1)[c] - At(x2, y2)[c]);
    return d;
  }
  size_t Colours() const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size();
  }
};

Picture Load(const std::string& path) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  if (data) p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}

class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay(); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_->display().empty()) GTEST_SKIP() << display_->why();
    dir_ = testing_support::MakeTempDir("rg-window");
  }
  void TearDown() override {
    if (!dir_.empty()) testing_support::RemoveTree(dir_);
  }

  std::string File(const std::string& name) const { return dir_ + "/" + name; }

  // The game in a window on the virtual display. SDL's dummy sound driver stands in for a
  // sound card, so the mixer runs as it would on a desktop.
  //
  // In the sanitizer build the game's leak check is off for these runs (address and undefined
  // behaviour checks stay on): Mesa's software driver keeps allocations for the life of the
  // process and is unloaded before the leak report, so its allocations show up without a
  // module name that a suppression file could match. Every headless run, which is all of the
  // game's own code, is still leak-checked.
  testing_support::GameRun Play(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.end(), {"--window", "--data-dir", File("data")});
    env.insert(env.end(), {"DISPLAY=" + display_->display(), "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy",
                           "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    auto run = RunGame(args, env);
    if (run.exitCode == 2 && run.err.find("cannot open a window") != std::string::npos)
      skip_ = "the virtual display offers no usable OpenGL: " + run.err;
    return run;
  }

  static VirtualDisplay* display_;
  std::string dir_;
  std::string skip_;
};
VirtualDisplay* Window::display_ = nullptr;

#define SKIP_WITHOUT_GL() \
  if (!skip_.empty()) GTEST_SKIP() << skip_

TEST_F(Window, AWindowRunDrawsAFrameOfTheWindowsSize) {
  const auto run = Play({"--scene", "GamePlay", "--level", "1", "--player", "1", "--frames", "30", "--screenshot",
                         File("briefing.png")});
  SKIP_WITHOUT_GL();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Run ended after 30 frames"), std::string::npos) << run.out;
  const Picture p = Load(File("briefing.png"));
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  // The sky, shaded shapes and the interface give many tones; a flat fill would give a handful.
  EXPECT_GT(p.Colours(), 50u);
  // The briefing's white title lies across the screen 150 pixels above its centre, over the
  // darkened world.
  bool title = false;
  for (int x = 400; x < 880 && !title; ++x) title = p.At(x, 210)[0] > 200 && p.At(x, 210)[1] > 200 && p.At(x, 210)[2] > 200;
  EXPECT_TRUE(title);
}

// On a software rasteriser (the virtual display's) the world is drawn at half the window's size
// and stretched over it, unless the player asks for the whole; the picture is the window's size
// either way, the interface drawn at that size on top.
TEST_F(Window, ASoftwareDriverDrawsTheWorldSmallerUnlessAskedForTheWhole) {
  const struct {
    const char* setting;  // RG_RENDER_SCALE
    const char* says;     // in the log, or "" for no line
  } cases[] = {
      {nullptr, "The world is drawn at 50 % of the window's size on llvmpipe"},
      {"1", ""},
      {"0.4", "The world is drawn at 40 % of the window's size"},
      {"0.01", "The world is drawn at 25 % of the window's size"},
      {"lots", "The world is drawn at 50 % of the window's size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    std::vector<std::string> env;
    if (c.setting) env.push_back(std::string("RG_RENDER_SCALE=") + c.setting);
    const auto run = Play({"--scene", "GamePlay", "--level", "1", "--frames", "10", "--screenshot", File("scaled.png")}, env);
    SKIP_WITHOUT_GL();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = run.out + run.err;
    if (*c.says)
      EXPECT_NE(log.find(c.says), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("The world is drawn at"), std::string::npos) << log;
    const Picture p = Load(File("scaled.png"));
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_GT(p.Colours(), 50u);
  }
}

// Puts the briefing away at once, as its skip button does once it shows.
constexpr const char* kSkipBriefing =
    "frames 3\nsend /Canvas/StartingPanel Hide\nsend /Canvas/StartingPanel PlayLevel\nframes 3\n";

bool Orange(const unsigned char* rgb) { return rgb[0] > 180 && rgb[0] > rgb[2] + 100; }

bool Shown(const Json& dump, const std::string& path) {
  for (const Json& o : dump["objects"])
    if (o["path"] == path) return o["activeInHierarchy"].get<bool>();
  return false;
}

TEST_F(Window, TheGameplaySceneShowsItsWorldUnderItsInterface) {
  const std::string script = File("skip.txt");
  rg::WriteFileAtomic(script, kSkipBriefing);
  const auto run = Play({"--scene", "GamePlay", "--level", "1", "--player", "1", "--script", script, "--screenshot",
                         File("play.png")});
  SKIP_WITHOUT_GL();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture p = Load(File("play.png"));
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  // The orange store button of the heads-up display sits at the top left, 310 to 450 pixels
  // across and 40 to 104 down on a 1280 x 720 screen, over the world.
  EXPECT_TRUE(Orange(p.At(380, 72)));
  EXPECT_FALSE(Orange(p.At(380, 200)));
  EXPECT_GT(p.Distance(380, 72, 380, 200), 200);
  EXPECT_GT(p.Colours(), 50u);
}

// Mean brightness (r + g + b) of the pixels of a box, corners included.
double Brightness(const Picture& p, int x1, int y1, int x2, int y2) {
  double sum = 0.0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) sum += p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2];
  return sum / ((x2 - x1 + 1) * (y2 - y1 + 1));
}

// Level 1 (the docks) starts the first robot (orange armour) facing +z on open ground, the
// camera behind and above it; the sun shines from above, a little from the right and from behind the camera, so
// the robot's shadow falls to its left and away from the camera.
TEST_F(Window, TheRobotStandsInTheMiddleOfTheViewAndItsShadowFallsOnTheGround) {
  const std::string script = File("skip.txt");
  rg::WriteFileAtomic(script, kSkipBriefing);
  const auto run = Play({"--scene", "GamePlay", "--level", "1", "--player", "1", "--script", script, "--screenshot",
                         File("robot.png")});
  SKIP_WITHOUT_GL();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture p = Load(File("robot.png"));
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  // It covers the middle of the screen, torso and legs: pixels there are neither the docks'
  // blue-grey ground (lit or shaded) nor the sky's blue, as they are a little to the side. The
  // robot's armour is orange and its joints near black, both far warmer than either.
  const auto robotPixels = [&](int x1, int x2) {
    int robot = 0, total = 0;
    for (int y = 280; y <= 440; y += 2)
      for (int x = x1; x <= x2; x += 2, ++total) {
        const unsigned char* c = p.At(x, y);
        const bool groundOrSky = c[2] >= c[0] + 12;
        robot += !groundOrSky;
      }
    return static_cast<double>(robot) / total;
  };
  EXPECT_GT(robotPixels(600, 680), 0.6);
  EXPECT_LT(robotPixels(300, 380), 0.2);
  // Beside its feet the ground is shaded on the shadow's side and sunlit on the other.
  const double shadowSide = Brightness(p, 510, 425, 580, 450), sunSide = Brightness(p, 700, 425, 770, 450);
  EXPECT_LT(shadowSide, sunSide * 0.8) << "shadow side " << shadowSide << ", sunlit side " << sunSide;
  // Both are the ground's blue-grey, not the robot's parts.
  EXPECT_GT(p.At(740, 440)[2], p.At(740, 440)[0] + 12);
  EXPECT_GT(p.At(540, 440)[2], p.At(540, 440)[0] + 12);
}

TEST_F(Window, AScriptsClicksTakeTheWindowsInputPath) {
  const std::string script = File("pause.txt");
  rg::WriteFileAtomic(script, std::string(kSkipBriefing) + "dump " + File("before.json") +
                                  "\nclick /Canvas/PauseBtn\nframes 3\n");
  const auto run = Play({"--scene", "GamePlay", "--level", "1", "--player", "1", "--script", script, "--dump",
                         File("after.json"), "--screenshot", File("paused.png")});
  SKIP_WITHOUT_GL();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto read = [&](const char* name) { return Json::parse(rg::ReadTextFile(File(name)).value_or("null")); };
  EXPECT_FALSE(Shown(read("before.json"), "/Canvas/PauseMenu"));
  EXPECT_TRUE(Shown(read("after.json"), "/Canvas/PauseMenu"));
  // The pause menu's resume button lies 40 pixels above the centre, 220 pixels wide; its label
  // is in the middle, its orange beside it.
  const Picture p = Load(File("paused.png"));
  ASSERT_EQ(p.width, 1280);
  EXPECT_TRUE(Orange(p.At(545, 320)));
  EXPECT_TRUE(Orange(p.At(735, 320)));
}

// Texts are rasterised at the size they are shown at and start on whole pixels, so a glyph's
// strokes are solid in the middle with a thin soft rim. A font drawn scaled from another size
// spreads each stroke into a blur of greys: more rim than core.
TEST_F(Window, TextsAreDrawnSharpAtTheWindowsPixelSize) {
  const std::string script = File("pause.txt");
  rg::WriteFileAtomic(script, std::string(kSkipBriefing) + "click /Canvas/PauseBtn\nframes 3\n");
  const auto run = Play({"--scene", "GamePlay", "--level", "1", "--player", "1", "--script", script, "--screenshot",
                         File("paused.png")});
  SKIP_WITHOUT_GL();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture p = Load(File("paused.png"));
  ASSERT_EQ(p.width, 1280);
  // The pause menu's white title "Paused", 170 pixels above the centre, over the darkened level.
  int core = 0, rim = 0;
  for (int y = 160; y < 225; ++y)
    for (int x = 520; x < 760; ++x) {
      const unsigned char* c = p.At(x, y);
      const int least = std::min({c[0], c[1], c[2]});
      core += least > 235;
      rim += least > 90 && least <= 235;
    }
  EXPECT_GT(core, 1000) << "the title is there";
  EXPECT_GT(core, rim * 2) << core << " solid pixels, " << rim << " grey ones";
}

// Aiming on level 1, the view's ray meets the ground or a building ahead, at the middle of the
// screen: the crosshair (a red ring with ticks, open in the middle) is centred there, the same
// in each quarter around that point.
TEST_F(Window, TheCrosshairIsARingCentredOnTheAimPoint) {
  const std::string script = File("aim.txt");
  rg::WriteFileAtomic(script, std::string(kSkipBriefing) + "click /Canvas/RobotControls/FireModeBtn\nframes 10\n");
  const auto run = Play({"--scene", "GamePlay", "--level", "1", "--player", "1", "--script", script, "--screenshot",
                         File("aim.png")});
  SKIP_WITHOUT_GL();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture p = Load(File("aim.png"));
  ASSERT_EQ(p.width, 1280);
  const auto red = [&](int x, int y) { return p.At(x, y)[0] > 180 && p.At(x, y)[1] < 110 && p.At(x, y)[2] < 110; };
  int quarters[4] = {}, middle = 0;
  for (int y = 340; y < 380; ++y)
    for (int x = 620; x < 660; ++x) {
      quarters[(x >= 640) + 2 * (y >= 360)] += red(x, y);
      middle += std::abs(x - 640) <= 2 && std::abs(y - 360) <= 2 && red(x, y);
    }
  for (const int quarter : quarters) {
    EXPECT_GT(quarter, 20) << "each quarter holds part of the ring";
    EXPECT_LT(quarter, 200) << "a ring, not a filled square";
    EXPECT_LT(std::abs(quarter - quarters[0]), 15) << "centred";
  }
  EXPECT_EQ(middle, 0) << "open in the middle, where the shot lands";
}

TEST_F(Window, TheGamesQuitEndsAWindowRunWithSuccess) {
  const std::string script = File("quit.txt");
  rg::WriteFileAtomic(script, "frames 2\nclick /Canvas/GDPR/AcceptBtn\nclick /Canvas/ExitBtn\n"
                              "click /Canvas/ExitDialogue/YesBtn\nframes 300\n");
  const auto run = Play({"--scene", "MainMenu", "--script", script});
  SKIP_WITHOUT_GL();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Application quit requested"), std::string::npos) << run.out;
  const size_t ended = run.out.find("Run ended after ");
  ASSERT_NE(ended, std::string::npos) << run.out;
  EXPECT_LT(std::stoi(run.out.substr(ended + 16)), 100) << "the frames after the quit are not played";
}

TEST_F(Window, AScreenshotThatCannotBeKeptIsRefusedBeforeTheRun) {
  const std::string notAFolder = File("plain-file");
  rg::WriteFileAtomic(notAFolder, "x");
  for (const std::string& path : {File("missing-folder/shot.png"), dir_, notAFolder + "/shot.png"}) {
    const auto run = Play({"--frames", "2", "--screenshot", path});
    SKIP_WITHOUT_GL();
    EXPECT_EQ(run.exitCode, 2) << path;
    EXPECT_NE(run.err.find("--screenshot"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Run ended"), std::string::npos) << "no frame is played for nothing";
  }
}

// The desktop's opener may take as long as a browser takes to start. Pressing Privacy hands it
// the address and the game plays on: the run ends while the opener is still there.
TEST_F(Window, PressingALinkNeverWaitsForTheDesktopsOpener) {
  ASSERT_TRUE(rg::MakeDirectories(File("bin")));
  const std::string args = File("args"), release = File("release"), finished = File("finished");
  const std::string opener = File("bin/xdg-open");
  rg::WriteFileAtomic(opener, "#!/bin/sh\nexec </dev/null >/dev/null 2>&1\nprintf '%s\\n' \"$@\" > '" + args +
                                  ".part'\nmv '" + args + ".part' '" + args + "'\ni=0\nwhile [ ! -e '" + release +
                                  "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\ntouch '" + finished + "'\n");
  ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
  const std::string script = File("privacy.txt");
  rg::WriteFileAtomic(script, "frames 2\nclick /Canvas/GDPR/PrivacyBtn\nframes 10\n");
  const char* path = std::getenv("PATH");
  auto run = RunGame({"--window", "--data-dir", File("data"), "--scene", "MainMenu", "--script", script},
                     {"DISPLAY=" + display_->display(), "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy",
                      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "PATH=" + File("bin") + ":" + (path ? path : "")});
  if (run.exitCode == 2 && run.err.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "the virtual display offers no usable OpenGL: " << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Run ended after "), std::string::npos) << run.out;
  // A bounded wait for the opener's own start; it asserts nothing about how long anything took.
  for (int i = 0; i < 1200 && !rg::FileExists(args); ++i) ::usleep(25000);
  ASSERT_TRUE(rg::FileExists(args)) << "the opener was started";
  EXPECT_FALSE(rg::FileExists(finished)) << "the game did not wait for the opener";
  EXPECT_NE(rg::ReadTextFile(args).value_or("").find("https://"), std::string::npos);
  rg::WriteFileAtomic(release, "");
}

// Needs no display: there is none to find.
TEST(WindowWithoutDisplay, AForcedWindowFailsClearlyAndAnUnforcedRunFallsBackToHeadless) {
  const std::string dir = testing_support::MakeTempDir("rg-window");
  const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY="};
  const auto forced = RunGame({"--window", "--frames", "1", "--data-dir", dir}, noDisplay);
  EXPECT_EQ(forced.exitCode, 2);
  EXPECT_NE(forced.err.find("cannot open a window"), std::string::npos) << forced.err;
  const auto fallback = RunGame({"--frames", "3", "--data-dir", dir}, noDisplay);
  EXPECT_EQ(fallback.exitCode, 0) << fallback.err;
  EXPECT_NE(fallback.out.find("Run ended after 3 frames"), std::string::npos) << fallback.out;
  testing_support::RemoveTree(dir);
}

}  // namespace
