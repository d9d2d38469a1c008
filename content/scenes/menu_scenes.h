// The front-end scenes: the splash screen and the main menu.
#pragma once

namespace rg {
class Engine;
}

namespace content {
void BuildSplashScreen(rg::Engine& engine);
void BuildMainMenu(rg::Engine& engine);
}  // namespace content
