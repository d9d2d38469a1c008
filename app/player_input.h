// Input as a player gives it, shared by the runner's scripts and the autoplay pilot's tests:
// a press on an interface control goes to the control's centre as a pointer click, so an
// inactive, non-interactable or covered control is refused as it would be on screen.
#pragma once

#include <string>

namespace rg {
class Engine;
}

namespace app {

// Queues a click on the button (or, with `toggle`, the toggle) at `path`; the press lands in the
// next frame and the release in the one after. False, with the reason, when a player could not
// press it.
bool PressControl(rg::Engine& engine, const std::string& path, bool toggle, std::string& error);

}  // namespace app
