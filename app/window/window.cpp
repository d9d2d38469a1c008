#include "app/window/window.h"

#include "app/window/desktop_paths.h"
#include "app/window/gl.h"
#include "app/window/input_mapping.h"
#include "app/window/interface_renderer.h"
#include "app/window/particle_renderer.h"
#include "app/window/scaled_target.h"
#include "app/window/scene_renderer.h"
#include "app/window/sdl_audio.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/virtual_input.h"
#include "platform/io/content_root.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/ui/ui_system.h"

#include <SDL.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace app {
namespace {

struct Vec2Int {
  int x = 0, y = 0;
};

// Without a synchronised swap (a virtual display) the loop would spin; frames are spaced as a
// common monitor would space them.
constexpr double kMinFrameSeconds = 1.0 / 60.0;
constexpr int kMultisamples = 4;

// The gamepads' sticks feed the on-screen input layer of the current engine; their buttons
// are keys of its input, queued like the keyboard's.
// The right stick turns the view at the player's look sensitivity and direction.
struct GamepadSink final : GamepadMapping::Sink {
  rg::InputSystem* input = nullptr;
  void Axis(std::string_view name, float value) override {
    if (input && (name == "Mouse X" || name == "Mouse Y")) {
      value *= input->lookSensitivity;
      if (name == "Mouse Y" && input->invertLook) value = -value;
    }
    rg::VirtualInput::SetAxis(name, value);
  }
  void Key(rg::KeyCode key, bool down) override {
    if (input) input->Queue(rg::InputEvent::Key(key, down));
  }
};

// What the window remembers of itself between sessions, in the settings store.
constexpr const char* kWidthSetting = "WindowWidth";
constexpr const char* kHeightSetting = "WindowHeight";
constexpr const char* kXSetting = "WindowX";
constexpr const char* kYSetting = "WindowY";
constexpr const char* kFullScreenSetting = "WindowFullscreen";

}  // namespace

struct Window::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Made once the context exists, and gone before it goes.
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<ParticleRenderer> particles;
  std::unique_ptr<InterfaceRenderer> interface;
  std::unique_ptr<ScaledTarget> target;  // where the world is drawn when drawn smaller
  std::string renderer;                  // the driver's name (GL_RENDERER)
  float renderScale = 1.0f;              // of the window's width and height the world is drawn at
  Uint64 lastCounter = 0;
  Uint64 frameStart = 0;
  bool vsync = false;
  int samples = 0;
  // What drawing cost over the run: frames shown, seconds spent drawing and showing them (not
  // waiting for the next), the scene's draw calls and shapes summed over those frames.
  long framesShown = 0;
  double drawingSeconds = 0.0;
  long drawCalls = 0, shapesDrawn = 0, shapesVisible = 0;
  Uint64 firstShown = 0, lastShown = 0;
  bool captured = false;       // the mouse moves the view, not the pointer
  bool fullScreen = false;
  bool screenshotPending = false;
  int screenRequests = 0;      // rg::Screen's requests already applied
  Vec2Int placed{0, 0};        // size and place when not full screen, to remember
  Vec2Int at{0, 0};
  std::vector<SDL_GameController*> pads;
  // Fingers by SDL's id, in the input system's finger slots.
  std::array<SDL_FingerID, rg::kMaxTouches> fingers{};
  std::array<bool, rg::kMaxTouches> fingerUsed{};
  GamepadSink sink;
  GamepadMapping gamepad{sink};

  ~State() {
    Remember();
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    interface.reset();
    particles.reset();
    scene.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Kept when it changes for good (a mode switch, the end of the session), not on every step of
  // a drag, since every change of a setting is written to disk.
  void Remember() const {
    if (!window) return;
    rg::Settings::SetInt(kFullScreenSetting, fullScreen ? 1 : 0);
    if (placed.x > 0 && placed.y > 0) {
      rg::Settings::SetInt(kWidthSetting, placed.x);
      rg::Settings::SetInt(kHeightSetting, placed.y);
      rg::Settings::SetInt(kXSetting, at.x);
      rg::Settings::SetInt(kYSetting, at.y);
    }
  }
  void NoteSizeAndPlace() {
    if (fullScreen) return;
    SDL_GetWindowSize(window, &placed.x, &placed.y);
    SDL_GetWindowPosition(window, &at.x, &at.y);
    rg::Screen::Report(false, placed.x, placed.y);
  }
  void SetFullScreen(bool on) {
    if (on == fullScreen) return;
    if (on) NoteSizeAndPlace();
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      rg::Log::Warning(std::string("The window cannot change its mode: ") + SDL_GetError());
      return;
    }
    fullScreen = on;
    // Back from full screen at the size kept for the window (which may have been asked for
    // meanwhile).
    if (!on) SDL_SetWindowSize(window, placed.x, placed.y);
    rg::Screen::Report(on, placed.x, placed.y);
    Remember();
  }
  // The game's requests (its settings screen), once each. A size asked for in full screen is
  // the size the window returns to.
  void ApplyScreenRequests() {
    if (rg::Screen::requests() == screenRequests) return;
    screenRequests = rg::Screen::requests();
    const bool wantFull = rg::Screen::fullScreen();
    const Vec2Int wanted{rg::Screen::width(), rg::Screen::height()};
    if (!wantFull) SetFullScreen(false);
    if (wanted.x != placed.x || wanted.y != placed.y) {
      if (fullScreen) {
        placed = wanted;
      } else {
        SDL_SetWindowSize(window, wanted.x, wanted.y);
        NoteSizeAndPlace();
      }
      Remember();
    }
    SetFullScreen(wantFull);
  }
  // The mouse is captured while the game wants it and can use it: the window has the focus and
  // the game runs (a pause gives the pointer back for the pause menu).
  void UpdateCapture(const rg::Engine& engine, rg::InputSystem& input) {
    const bool want = input.cursorLocked() && rg::Application::isFocused() && engine.time().timeScale > 0.0f;
    if (want != captured) {
      captured = want && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
      if (!captured) SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    input.SetPointerCaptured(captured);
  }
  void SetIcon() {
    const std::string path = rg::Content::Path("icons/robot-game.png");
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = path.empty() ? nullptr : stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) return;  // a window without its icon still plays
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
    stbi_image_free(pixels);
  }

  int DrawableWidth() const { return static_cast<int>(Drawable().x); }
  int DrawableHeight() const { return static_cast<int>(Drawable().y); }
  // The size in pixels, at least 1 x 1, so that later divisions by it are never by zero.
  rg::Vec2 Drawable() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
  }
  // Mouse events come in window units, which differ from pixels on a high-density display: a
  // window 800 units wide may have 1600 pixels. Both sizes are therefore passed on.
  rg::Vec2 ToScreen(int x, int y) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    return WindowToScreen(rg::Vec2(static_cast<float>(x), static_cast<float>(y)),
                          rg::Vec2(static_cast<float>(w), static_cast<float>(h)), Drawable());
  }
  // Finds the slot a finger already holds; only with claim does a new finger take the lowest free
  // one. If fingers 7 and 9 hold slots 0 and 1 and 7 lifts, the next finger gets slot 0 while 9
  // stays in 1. An old id may linger in fingers, so fingerUsed decides whether a slot counts.
  int FingerSlot(SDL_FingerID id, bool claim) {
    for (int i = 0; i < rg::kMaxTouches; ++i)
      if (fingerUsed[i] && fingers[i] == id) return i;
    if (!claim) return -1;
    for (int i = 0; i < rg::kMaxTouches; ++i)
      if (!fingerUsed[i]) {
        fingerUsed[i] = true;
        fingers[i] = id;
        return i;
      }
    return -1;  // more fingers than the game follows: the extra ones are ignored
  }
};

Window::Window(std::unique_ptr<State> state) : state_(std::move(state)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(int width, int height, std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("SDL did not start: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // Without a display SDL falls back to drawing off screen, which is no window to play in;
  // asked for by name (SDL_VIDEODRIVER), it is taken.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(chosen && driver == chosen)) {
    error = "no display that SDL can use (it found only its " + driver + " video driver)";
    SDL_Quit();
    return nullptr;
  }
  auto state = std::make_unique<State>();
  // Where and how large the player left it last time, if that still fits a display.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (rg::Settings::HasKey(kWidthSetting)) {
    width = std::clamp(rg::Settings::GetInt(kWidthSetting, width), 320, 7680);
    height = std::clamp(rg::Settings::GetInt(kHeightSetting, height), 240, 4320);
    const SDL_Point corner{rg::Settings::GetInt(kXSetting), rg::Settings::GetInt(kYSetting)};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
        x = corner.x;
        y = corner.y;
      }
    }
  }
  // Edges are smoothed by multisampling where the driver offers it; without, the window opens
  // all the same.
  for (const int samples : {getenv("RG_NOMSAA") ? 0 : kMultisamples, 0}) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    state->window = SDL_CreateWindow("Robot Game", x, y, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state->window) {
      error = std::string("no window: ") + SDL_GetError();
      continue;
    }
    state->context = SDL_GL_CreateContext(state->window);
    if (state->context) {
      const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      state->renderer = name ? name : "";
      state->renderScale = ChooseRenderScale(SDL_getenv("RG_RENDER_SCALE"), state->renderer);
      // A world drawn smaller is drawn without multisampling, and a multisampled window would only
      // make stretching it and the interface cost four times over: open again without.
      if (samples == 0 || state->renderScale >= 1.0f) break;
      SDL_GL_DeleteContext(state->context);
      state->context = nullptr;
      SDL_DestroyWindow(state->window);
      state->window = nullptr;
      continue;
    }
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    SDL_DestroyWindow(state->window);
    state->window = nullptr;
  }
  if (!state->context) return nullptr;
  state->SetIcon();
  state->NoteSizeAndPlace();
  state->screenRequests = rg::Screen::requests();
  if (rg::Settings::GetInt(kFullScreenSetting) != 0) state->SetFullScreen(true);
  if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &state->samples) != 0) state->samples = 0;
  if (state->samples > 0) glEnable(GL_MULTISAMPLE);
  state->vsync = SDL_GL_SetSwapInterval(1) == 0;
  state->scene = std::make_unique<SceneRenderer>();
  if (!state->scene->Init(error)) return nullptr;
  state->particles = std::make_unique<ParticleRenderer>();
  if (!state->particles->Init(error)) return nullptr;
  if (state->renderScale < 1.0f) {
    auto target = std::make_unique<ScaledTarget>();
    std::string why;
    if (target->Init(why)) {
      state->target = std::move(target);
      rg::Log::Info("The world is drawn at " + std::to_string(static_cast<int>(std::lround(state->renderScale * 100.0f))) +
                    " % of the window's size on " + state->renderer + " (RG_RENDER_SCALE=1 draws it whole)");
    } else {
      rg::Log::Warning("The world is drawn at the window's whole size: " + why);
      state->renderScale = 1.0f;
    }
  }
  auto interface = std::make_unique<InterfaceRenderer>();
  if (!interface->Init(error)) return nullptr;
  state->interface = std::move(interface);
  state->lastCounter = SDL_GetPerformanceCounter();
  state->frameStart = state->lastCounter;
  return std::unique_ptr<Window>(new Window(std::move(state)));
}

std::unique_ptr<rg::AudioBackend> Window::OpenAudio(std::string& error) { return SdlAudioBackend::Open(error); }

// Call once at the start of each frame: it measures from the previous call, the first time from
// Open. The clamp keeps a long stall, such as a dragged window, from reaching the game as one huge
// step.
float Window::NextFrameTime() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const double seconds = static_cast<double>(now - state_->lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
  state_->lastCounter = now;
  state_->frameStart = now;
  return static_cast<float>(std::clamp(seconds, 0.0, static_cast<double>(kMaxFrameTime)));
}

bool Window::PumpEvents(rg::Engine& engine) {
  State& s = *state_;
  rg::InputSystem& input = engine.System<rg::InputSystem>();
  s.sink.input = &input;
  // The interface is laid out for what the window shows, before this frame's presses land.
  engine.System<rg::UISystem>().SetScreenSize(s.Drawable());
  s.ApplyScreenRequests();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: open = false; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: rg::Application::SetFocused(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: rg::Application::SetFocused(false); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MOVED: s.NoteSizeAndPlace(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;  // a held key is one press
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode sym = e.key.keysym.sym;
        // The window's own keys: full screen, and a picture of the game for the player.
        if (down && (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          s.SetFullScreen(!s.fullScreen);
          break;
        }
        if (down && sym == SDLK_F12) s.screenshotPending = true;
        if (const auto key = KeyFromSdl(sym)) input.Queue(rg::InputEvent::Key(*key, down));
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the touch itself is passed on
        if (s.captured) {
          input.AddMouseLook(rg::Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
          break;
        }
        input.Queue(rg::InputEvent::Pointer(s.ToScreen(e.motion.x, e.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (const auto button = MouseButtonFromSdl(e.button.button)) {
          input.Queue(rg::InputEvent::Pointer(s.ToScreen(e.button.x, e.button.y)));
          input.Queue(rg::InputEvent::Mouse(*button, e.type == SDL_MOUSEBUTTONDOWN));
        }
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        const float steps = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        if (steps != 0.0f) input.Queue(rg::InputEvent::Wheel(steps));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, already passed on
        const int slot = s.FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        const rg::Vec2 at = TouchToScreen(rg::Vec2(e.tfinger.x, e.tfinger.y), s.Drawable());
        if (e.type == SDL_FINGERDOWN) input.Queue(rg::InputEvent::TouchDown(slot, at));
        else if (e.type == SDL_FINGERMOTION) input.Queue(rg::InputEvent::TouchMove(slot, at));
        else {
          input.Queue(rg::InputEvent::TouchUp(slot, at));
          s.fingerUsed[slot] = false;
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) s.pads.push_back(pad);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = s.pads.begin(); it != s.pads.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
            SDL_GameControllerClose(*it);
            s.pads.erase(it);
            break;
          }
        s.gamepad.OnRemoved();
        break;
      case SDL_CONTROLLERAXISMOTION:
        s.gamepad.OnAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        s.gamepad.OnButton(static_cast<SDL_GameControllerButton>(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      default:
        break;
    }
  }
  s.UpdateCapture(engine, input);
  return open;
}

void Window::Render(rg::Engine& engine, float frameSeconds) {
  const int width = state_->DrawableWidth(), height = state_->DrawableHeight();
  State& s = *state_;
  const int worldWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * s.renderScale)));
  const int worldHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * s.renderScale)));
  const bool scaled = s.target && s.renderScale < 1.0f && s.target->Begin(worldWidth, worldHeight);
  s.scene->Draw(engine, scaled ? worldWidth : width, scaled ? worldHeight : height);
  s.particles->Draw(engine, scaled ? worldWidth : width, scaled ? worldHeight : height);
  if (scaled) s.target->End(width, height);
  glDisable(GL_DEPTH_TEST);
  state_->interface->Draw(engine, width, height, frameSeconds);
}

void Window::Present(rg::Engine& engine, float frameSeconds) {
  const Uint64 start = SDL_GetPerformanceCounter();
  if (state_->screenshotPending) {
    state_->screenshotPending = false;
    SaveScreenshotForPlayer(engine);  // draws the frame it keeps
  } else {
    Render(engine, frameSeconds);
  }
  SDL_GL_SwapWindow(state_->window);
  State& s = *state_;
  const Uint64 shown = SDL_GetPerformanceCounter();
  if (s.framesShown++ == 0) s.firstShown = shown;
  s.lastShown = shown;
  s.drawingSeconds += static_cast<double>(shown - start) / static_cast<double>(SDL_GetPerformanceFrequency());
  s.drawCalls += s.scene->drawCalls();
  s.shapesDrawn += s.scene->shapesDrawn();
  s.shapesVisible += s.scene->shapesVisible();
  if (!state_->vsync) {
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - state_->frameStart) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < kMinFrameSeconds) SDL_Delay(static_cast<Uint32>((kMinFrameSeconds - spent) * 1000.0));
  }
}

std::string Window::Statistics() const {
  const State& s = *state_;
  if (s.framesShown < 2) return "The window showed " + std::to_string(s.framesShown) + " frames";
  const double frames = static_cast<double>(s.framesShown);
  const double span = static_cast<double>(s.lastShown - s.firstShown) / static_cast<double>(SDL_GetPerformanceFrequency());
  char text[300];
  std::snprintf(text, sizeof text,
                "The window showed %ld frames at %.1f a second, %.2f ms drawing each (%dx multisampling); "
                "%.1f draw calls and %.0f of %.0f shapes drawn a frame",
                s.framesShown, (frames - 1.0) / std::max(span, 1e-9), s.drawingSeconds / frames * 1000.0, s.samples,
                static_cast<double>(s.drawCalls) / frames, static_cast<double>(s.shapesDrawn) / frames,
                static_cast<double>(s.shapesVisible) / frames);
  return text;
}

Window::FrameCost Window::LastFrameCost() const {
  const SceneRenderer& scene = *state_->scene;
  return {scene.drawCalls(), scene.shapesDrawn(), scene.shapesVisible()};
}

void Window::SaveScreenshotForPlayer(rg::Engine& engine) {
  const std::string folder = PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
  std::string error;
  if (folder.empty() || !rg::MakeDirectories(folder, &error)) {
    rg::Log::Warning("No screenshot: no pictures folder to keep it in" + (error.empty() ? "" : " (" + error + ")"));
    Render(engine, 0.0f);
    return;
  }
  const std::string path = FreeScreenshotPath(folder, std::time(nullptr));
  if (WriteScreenshot(engine, path, error)) rg::Log::Info("Screenshot saved to " + path);
  else rg::Log::Warning("No screenshot: " + error);
}

bool Window::WriteScreenshot(rg::Engine& engine, const std::string& path, std::string& error) {
  // Draws a fresh frame with no time passing, and reads it before the swap, after which the back
  // buffer's contents are undefined.
  Render(engine, 0.0f);
  const int width = state_->DrawableWidth(), height = state_->DrawableHeight();
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run from the bottom, a PNG's from the top; the picture is opaque as shown.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> image(pixels.size());
  // In a picture 3 rows high, row 0 of the image is copied from row 2 of what GL returned.
  for (int y = 0; y < height; ++y)
    std::copy_n(&pixels[static_cast<size_t>(height - 1 - y) * row], row, &image[static_cast<size_t>(y) * row]);
  // Blending also changes the stored alpha: a shape at 0.5 over an opaque background leaves 0.75,
  // which would make the PNG partly transparent.
  for (size_t i = 3; i < image.size(); i += 4) image[i] = 255;
  SDL_GL_SwapWindow(state_->window);
  if (!stbi_write_png(path.c_str(), width, height, 4, image.data(), static_cast<int>(row))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace app
