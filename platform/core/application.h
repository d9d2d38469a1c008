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
}  // namespace Application

}  // namespace rg
