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

// Gives one line of a player's input, as the autoplay pilot writes them (`click PATH`, `axis NAME
// VALUE`, `press NAME`, `release NAME`), the way the runner gives a script's. Refused, with the
// reason, when a player could not give it (a covered control); NotInput when the line is not one
// of those.
enum class Input { Given, Refused, NotInput };
Input GiveInput(rg::Engine& engine, const std::string& line, std::string& error);

}  // namespace app
