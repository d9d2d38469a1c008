/*
 * Keeps the program-wide platform and headless flag, which start as Desktop and headless, and
 * passes a quit request to the current engine if one exists.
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

// An unknown name returns false and leaves out as it was; the match is case-sensitive.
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

}  // namespace rg::Application
