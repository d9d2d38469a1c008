// `--check-content`: builds every scene, and the gameplay scene once for every level, and
// reports each gap with the game's own messages.
#pragma once

#include <string>
#include <vector>

namespace rg {
class Engine;
}

namespace app {
// What stops level `level`, built in the engine's open gameplay scene, from being played to its
// end: an objective that cannot be walked to, a route point off the navigation mesh, an enemy
// without a loaded weapon, a countdown shorter than the walk. Each fault names its level and thing.
std::vector<std::string> LevelPlayFaults(rg::Engine& engine, int level);

// 0 when nothing would stop play; 1 when something would.
int CheckContent();

// `--bake-navmesh`: makes every level's navigation mesh from its geometry and writes it into the
// content (content/levels/navmesh/level-N.bin), dropping the files of levels no longer there.
// The same content gives the same bytes. 0 when every level's mesh was written.
int BakeNavMeshes();
}  // namespace app
