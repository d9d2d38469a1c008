// The desktop window: SDL2 with an OpenGL 3.3 core context. It turns SDL's keyboard, mouse,
// touch and gamepad events into the input system's events (the same ones the runner and the
// tests queue), keeps the interface laid out for its drawable size, measures real frame time
// and draws the scene and the interface.
#pragma once

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

#include <memory>
#include <string>

namespace app {

class Window {
 public:
  // nullptr with the reason when there is no display, SDL cannot start, or no GL 3.3 context.
  static std::unique_ptr<Window> Open(int width, int height, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Feeds the events since the last call to the engine's input. False once the window is closed.
  bool PumpEvents(rg::Engine& engine);
  // Real seconds since the previous call (the first: one 60th), never more than kMaxFrameTime.
  float NextFrameTime();
  // Draws the scene and its interface and shows them.
  void Present(rg::Engine& engine, float frameSeconds);
  // Draws the current frame again and writes it as a PNG; false with the reason.
  bool WriteScreenshot(rg::Engine& engine, const std::string& path, std::string& error);
  // One line on what drawing cost so far: frame rate, time spent drawing a frame, draw calls
  // and shapes drawn a frame.
  std::string Statistics() const;
  // What the last frame drawn cost the scene: its draw calls, and the shapes drawn of those in
  // the scene (the others were outside the view).
  struct FrameCost {
    int drawCalls = 0, shapesDrawn = 0, shapesVisible = 0;
  };
  FrameCost LastFrameCost() const;
  // A back end on the sound device; nullptr with the reason when none opens.
  std::unique_ptr<rg::AudioBackend> OpenAudio(std::string& error);

  // A frame that stalled (a breakpoint, a dragged window) counts as this long.
  static constexpr float kMaxFrameTime = 0.25f;

 private:
  struct State;
  explicit Window(std::unique_ptr<State> state);
  void Render(rg::Engine& engine, float frameSeconds);
  // F12: a picture of the frame in the player's pictures folder, and a log line saying where.
  void SaveScreenshotForPlayer(rg::Engine& engine);
  std::unique_ptr<State> state_;
};

}  // namespace app
