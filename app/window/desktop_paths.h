// Where a desktop keeps the player's pictures, as the freedesktop user folders say: the
// XDG_PICTURES_DIR of ~/.config/user-dirs.dirs (or of $XDG_CONFIG_HOME), else ~/Pictures.
// Pure apart from reading that one file, so that it is tested without a desktop.
#pragma once

#include <ctime>
#include <string>

namespace app {

// `home` and `configHome` as the environment gives them (either may be null or empty).
std::string PicturesFolder(const char* home, const char* configHome);
// The line's folder ("$HOME/Bilder" with $HOME replaced), or empty when it is no such line.
std::string ParseUserDirLine(const std::string& line, const std::string& key, const std::string& home);
// "robot-game-20261224-153012.png" for the local time `when`.
std::string ScreenshotName(std::time_t when);
// That name in `folder`, or "robot-game-20261224-153012-2.png" and on while the name is taken,
// so that two pictures of the same second both stay.
std::string FreeScreenshotPath(const std::string& folder, std::time_t when);

}  // namespace app
