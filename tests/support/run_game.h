// Runs the built robot-game as a separate process, as a user or a script would.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct GameRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs robot-game with `args`; its standard output and error are collected.
GameRun RunGame(const std::vector<std::string>& args);
// The same with the environment changed: each entry "NAME=VALUE" is set, replacing the
// inherited value.
GameRun RunGame(const std::vector<std::string>& args, const std::vector<std::string>& environment);
// The content folder the built game plays (share/robot-game beside it), for a test that plays
// a changed copy of it through RG_CONTENT_DIR.
std::string GameContentFolder();

}  // namespace testing_support
