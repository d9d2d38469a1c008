// The per-user folder where the game keeps its save file and settings: `--data-dir DIR`, or
// $XDG_DATA_HOME/robot-game, or ~/.local/share/robot-game.
//
// One game at a time writes to a folder: the first to ask holds a lock on it (the file
// ".lock" inside) for as long as it runs, and a second game on the same folder plays without
// saving rather than interleave its saves with the first one's.
#pragma once

#include <string>

namespace rg::DataDir {
// The folder as chosen; it may not exist yet.
const std::string& Path();
// Choosing another folder lets go of the lock on the previous one.
void SetPath(std::string path);
// The default from the environment.
std::string DefaultPath();
// Creates the folder when missing and takes the lock on it; on taking it, removes the
// temporary files that an interrupted write left behind. False (and one line in the log)
// when the folder cannot be made or another game holds it: nothing may then be written there.
bool Ensure();
}  // namespace rg::DataDir
