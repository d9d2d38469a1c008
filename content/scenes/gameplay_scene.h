// The gameplay scene's builder.
#pragma once

namespace rg {
class Engine;
}

namespace content {
void BuildGameplayScene(rg::Engine& engine);
}  // namespace content
