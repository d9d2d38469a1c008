// The level map and the character screen.
#pragma once

namespace rg {
class Engine;
}

namespace content {
void BuildLevelSelection(rg::Engine& engine);
void BuildPlayerSelection(rg::Engine& engine);

// The showroom's characters, in roster order; the gameplay scene has a body for each.
inline constexpr int kRosterSize = 5;
}  // namespace content
