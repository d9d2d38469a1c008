// The ad mediation as every scene places it: the first scene's instance survives scene loads,
// and the copies of later scenes remove themselves.
#pragma once

namespace rg {
class Engine;
}

namespace content {
void AddAdManager(rg::Engine& engine);
}  // namespace content
