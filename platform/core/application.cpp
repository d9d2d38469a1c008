/*
 * Holds process-wide state in plain variables: what the program tells the game, and what the game
 * asks of its window. A Screen request changes the values and raises a counter that the window can
 * compare. Report writes back the outcome without raising it, so it is not taken for a new
 * request.
 */
#include "platform/core/application.h"

#include "platform/core/engine.h"

namespace rg::Application {
namespace {
RuntimePlatform g_platform = RuntimePlatform::Desktop;
bool g_headless = true;
}  // namespace

RuntimePlatform platform() { return g_platform; }
void SetPlatform(RuntimePlatform p) { g_platform = p; }

// On unknown text `out` is left as it was; the match is case-sensitive.
bool ParsePlatform(std::string_view text, RuntimePlatform& out) {
  if (text == "desktop") out = RuntimePlatform::Desktop;
  else if (text == "android") out = RuntimePlatform::Android;
  else return false;
  return true;
}

bool isHeadless() { return g_headless; }
void SetHeadless(bool headless) { g_headless = headless; }
const char* version() { return "0.1.0"; }

void Quit() {
  Log::Info("Application quit requested");
  if (Engine::HasCurrent()) Engine::Current().Quit();
}

namespace {
bool g_focused = true;
}  // namespace
bool isFocused() { return g_focused; }
void SetFocused(bool focused) { g_focused = focused; }

}  // namespace rg::Application

namespace rg::Screen {
namespace {
bool g_fullScreen = false;
int g_width = 1280, g_height = 720;
int g_requests = 0;
}  // namespace

bool fullScreen() { return g_fullScreen; }
void SetFullScreen(bool fullScreen) {
  g_fullScreen = fullScreen;
  ++g_requests;
}
int width() { return g_width; }
int height() { return g_height; }
void SetResolution(int width, int height) {
  if (width <= 0 || height <= 0) return;
  g_width = width;
  g_height = height;
  ++g_requests;
}
int requests() { return g_requests; }
void Report(bool fullScreen, int width, int height) {
  g_fullScreen = fullScreen;
  // A full-screen report leaves the size alone, so the windowed size is still there on return.
  if (width > 0 && height > 0 && !fullScreen) {
    g_width = width;
    g_height = height;
  }
}

}  // namespace rg::Screen
