// The settings screen's panel, the same in the main menu and over the pause panel: built hidden
// over what the canvas has so far, and opened by a button built before it (so that the panel
// covers that button too).
#pragma once

#include "platform/core/engine.h"

namespace rg {
class Button;
}

namespace content {

// The panel "SettingsPanel" under `canvas`, hidden, opened by `opener`.
rg::GameObject* BuildSettingsPanel(rg::Engine& engine, rg::Transform& canvas, rg::Button& opener);

}  // namespace content
