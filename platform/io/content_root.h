// Where the game's content (levels, resources, scripts, models) lives, found when the program
// runs, never compiled in, so that a build tree, an installed game and a copied folder all work:
//   1. the folder named by the environment variable RG_CONTENT_DIR, when it is set;
//   2. else, walking up from the folder of the running program, the first `share/robot-game`
//      that holds the level file: an installed game has bin/robot-game beside share/robot-game,
//      and a build tree links share/robot-game to its source tree's content.
// Empty when none is found; the program then says so and stops.
#pragma once

#include <string>

namespace rg::Content {

// The folder, looked up once; a later SetRoot (tests, tools) replaces it.
const std::string& Root();
void SetRoot(std::string folder);

// A file under the content folder ("levels/levels.json"); empty when there is no content folder.
std::string Path(const std::string& relative);

// The lookup itself, from a given program folder and override, for tests.
std::string Find(const std::string& programFolder, const char* overrideFolder);

}  // namespace rg::Content
