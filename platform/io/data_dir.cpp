/*
 * Holds one process-wide path to the data folder, taken from the environment on first use unless
 * SetPath replaces it.
 */
#include "platform/io/data_dir.h"

#include "platform/core/log.h"
#include "platform/io/files.h"

#include <cstdlib>

namespace rg::DataDir {
namespace {
std::string& Current() {
  static std::string path = DefaultPath();
  return path;
}
bool g_reported = false;
}  // namespace

std::string DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset.
  if (xdg && *xdg) return JoinPath(xdg, "robot-game");
  const char* home = std::getenv("HOME");
  if (home && *home) return JoinPath(JoinPath(home, ".local/share"), "robot-game");
  return "robot-game-data";
}

const std::string& Path() { return Current(); }

void SetPath(std::string path) {
  Current() = std::move(path);
  // Lets the new folder log its own first failure.
  g_reported = false;
}

bool Ensure() {
  std::string error;
  if (MakeDirectories(Current(), &error)) return true;
  if (!g_reported) Log::Error("The data folder is not usable: " + error);
  g_reported = true;
  return false;
}

}  // namespace rg::DataDir
