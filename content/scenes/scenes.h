// The game's five scenes, registered in build order under the names the game loads them by.
#pragma once

namespace rg {
class Engine;
}

namespace content {
void RegisterScenes(rg::Engine& engine);
}  // namespace content
