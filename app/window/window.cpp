#include "app/window/window.h"

#include "app/window/gl.h"
#include "app/window/input_mapping.h"
#include "app/window/interface_renderer.h"
#include "app/window/particle_renderer.h"
#include "app/window/scene_renderer.h"
#include "app/window/sdl_audio.h"
#include "platform/input/input.h"
#include "platform/input/virtual_input.h"
#include "platform/ui/ui_system.h"

#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace app {
namespace {

// Without a synchronised swap (a virtual display) the loop would spin; frames are spaced as a
// common monitor would space them.
constexpr double kMinFrameSeconds = 1.0 / 60.0;

// The gamepads' sticks feed the on-screen input layer of the current engine; their buttons
// are keys of its input, queued like the keyboard's.
struct GamepadSink final : GamepadMapping::Sink {
  rg::InputSystem* input = nullptr;
  void Axis(std::string_view name, float value) override { rg::VirtualInput::SetAxis(name, value); }
  void Key(rg::KeyCode key, bool down) override {
    if (input) input->Queue(rg::InputEvent::Key(key, down));
  }
};

}  // namespace

struct Window::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Made once the context exists, and gone before it goes.
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<ParticleRenderer> particles;
  std::unique_ptr<InterfaceRenderer> interface;
  Uint64 lastCounter = 0;
  Uint64 frameStart = 0;
  bool vsync = false;
  std::vector<SDL_GameController*> pads;
  // Fingers by SDL's id, in the input system's finger slots.
  std::array<SDL_FingerID, rg::kMaxTouches> fingers{};
  std::array<bool, rg::kMaxTouches> fingerUsed{};
  GamepadSink sink;
  GamepadMapping gamepad{sink};

  ~State() {
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    interface.reset();
    particles.reset();
    scene.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  int DrawableWidth() const { return static_cast<int>(Drawable().x); }
  int DrawableHeight() const { return static_cast<int>(Drawable().y); }
  rg::Vec2 Drawable() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
  }
  rg::Vec2 ToScreen(int x, int y) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    return WindowToScreen(rg::Vec2(static_cast<float>(x), static_cast<float>(y)),
                          rg::Vec2(static_cast<float>(w), static_cast<float>(h)), Drawable());
  }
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
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  state->window = SDL_CreateWindow("Robot Game", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!state->window) {
    error = std::string("no window: ") + SDL_GetError();
    return nullptr;
  }
  state->context = SDL_GL_CreateContext(state->window);
  if (!state->context) {
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  state->vsync = SDL_GL_SetSwapInterval(1) == 0;
  state->scene = std::make_unique<SceneRenderer>();
  if (!state->scene->Init(error)) return nullptr;
  state->particles = std::make_unique<ParticleRenderer>();
  if (!state->particles->Init(error)) return nullptr;
  auto interface = std::make_unique<InterfaceRenderer>();
  if (!interface->Init(error)) return nullptr;
  state->interface = std::move(interface);
  state->lastCounter = SDL_GetPerformanceCounter();
  state->frameStart = state->lastCounter;
  return std::unique_ptr<Window>(new Window(std::move(state)));
}

std::unique_ptr<rg::AudioBackend> Window::OpenAudio(std::string& error) { return SdlAudioBackend::Open(error); }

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
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;  // a held key is one press
        if (const auto key = KeyFromSdl(e.key.keysym.sym)) input.Queue(rg::InputEvent::Key(*key, e.type == SDL_KEYDOWN));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the touch itself is passed on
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
  return open;
}

void Window::Render(rg::Engine& engine, float frameSeconds) {
  const int width = state_->DrawableWidth(), height = state_->DrawableHeight();
  state_->scene->Draw(engine, width, height);
  state_->particles->Draw(engine, width, height);
  glDisable(GL_DEPTH_TEST);
  state_->interface->Draw(engine, width, height, frameSeconds);
}

void Window::Present(rg::Engine& engine, float frameSeconds) {
  Render(engine, frameSeconds);
  SDL_GL_SwapWindow(state_->window);
  if (!state_->vsync) {
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - state_->frameStart) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < kMinFrameSeconds) SDL_Delay(static_cast<Uint32>((kMinFrameSeconds - spent) * 1000.0));
  }
}

bool Window::WriteScreenshot(rg::Engine& engine, const std::string& path, std::string& error) {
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
  for (int y = 0; y < height; ++y)
    std::copy_n(&pixels[static_cast<size_t>(height - 1 - y) * row], row, &image[static_cast<size_t>(y) * row]);
  for (size_t i = 3; i < image.size(); i += 4) image[i] = 255;
  SDL_GL_SwapWindow(state_->window);
  if (!stbi_write_png(path.c_str(), width, height, 4, image.data(), static_cast<int>(row))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace app
