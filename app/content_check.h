// `--check-content`: builds every scene, and the gameplay scene once for every level, and
// reports each gap with the game's own messages.
#pragma once

namespace app {
// 0 when nothing would stop play; 1 when something would.
int CheckContent();
}  // namespace app
