/*
 * Turns the desktop's user folder settings into a pictures folder and builds a free file name
 * there. PicturesFolder feeds each line of the settings file to ParseUserDirLine until one yields
 * a folder, and otherwise falls back on the home folder. FreeScreenshotPath takes the name from
 * ScreenshotName and numbers it while a file of that name exists. An empty string means "no
 * answer" throughout.
 */
#include "app/window/desktop_paths.h"

#include "platform/io/files.h"

#include <fstream>

namespace app {

std::string ParseUserDirLine(const std::string& line, const std::string& key, const std::string& home) {
  // XDG_PICTURES_DIR="$HOME/Pictures": the value is quoted, and may start with $HOME/ or be absolute.
  const std::string prefix = key + "=\"";
  // The key must open the line, so commented or indented lines yield nothing.
  if (line.rfind(prefix, 0) != 0) return {};
  const size_t end = line.find('"', prefix.size());
  if (end == std::string::npos) return {};
  std::string value = line.substr(prefix.size(), end - prefix.size());
  if (value.rfind("$HOME", 0) == 0) {
    // Without this, "$HOME/Pictures" would become "/Pictures" and pass the absolute-path test
    // below.
    if (home.empty()) return {};
    value = home + value.substr(5);
  }
  if (value.empty() || value.front() != '/') return {};
  // "$HOME/" alone means the home folder itself: no folder of its own for pictures.
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return value == home ? std::string() : value;
}

std::string PicturesFolder(const char* home, const char* configHome) {
  const std::string homeFolder = home ? home : "";
  const std::string config = configHome && *configHome ? configHome : homeFolder.empty() ? "" : homeFolder + "/.config";
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      const std::string folder = ParseUserDirLine(line, "XDG_PICTURES_DIR", homeFolder);
      // The first usable line wins; a file that does not open ends the loop at once.
      if (!folder.empty()) return folder;
    }
  }
  return homeFolder.empty() ? std::string() : homeFolder + "/Pictures";
}

std::string ScreenshotName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  std::strftime(text, sizeof text, "robot-game-%Y%m%d-%H%M%S.png", &local);
  return text;
}

std::string FreeScreenshotPath(const std::string& folder, std::time_t when) {
  const std::string name = ScreenshotName(when);
  std::string path = rg::JoinPath(folder, name);
  const std::string stem = path.substr(0, path.size() - 4);  // without ".png"
  // Counting restarts from the bare stem, giving "-2", then "-3", never "-2-3".
  for (int n = 2; rg::FileExists(path); ++n) path = stem + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace app
