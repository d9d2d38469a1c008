// What the game knows of the program it runs in: the platform it plays as, whether it has a
// window, its version, and quitting.
#pragma once

#include <string>
#include <string_view>

namespace rg {

enum class RuntimePlatform { Desktop, Android };

namespace Application {
RuntimePlatform platform();
void SetPlatform(RuntimePlatform platform);
bool ParsePlatform(std::string_view text, RuntimePlatform& out);  // "desktop" or "android"
bool isHeadless();
void SetHeadless(bool headless);
const char* version();
// Ends the run after the current frame.
void Quit();

// Whether the game's window has the focus (always, headless). The window reports it; the game
// pauses a level when it goes.
bool isFocused();
void SetFocused(bool focused);
}  // namespace Application

// The window's mode and size as the game asks for them (its settings screen); the window
// applies a request at the next frame and reports what it then is.
namespace Screen {
bool fullScreen();
void SetFullScreen(bool fullScreen);
// The window's size when not full screen, in window units.
int width();
int height();
void SetResolution(int width, int height);
// Counts the requests, so that the window can tell a new one.
int requests();
// The window's report of what it is; not a request.
void Report(bool fullScreen, int width, int height);
}  // namespace Screen

}  // namespace rg
