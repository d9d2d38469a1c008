// The global audio listener: while it is paused, no sound of the game is heard.
#pragma once

namespace rg::AudioListener {
bool paused();
void SetPaused(bool paused);
}  // namespace rg::AudioListener
