// The per-user folder where the game keeps its save file and settings: `--data-dir DIR`, or
// $XDG_DATA_HOME/robot-game, or ~/.local/share/robot-game.
#pragma once

#include <string>

namespace rg::DataDir {
// The folder as chosen; it may not exist yet.
const std::string& Path();
void SetPath(std::string path);
// The default from the environment.
std::string DefaultPath();
// Creates the folder when missing; false (and an error in the log, once) when it cannot be.
bool Ensure();
}  // namespace rg::DataDir
