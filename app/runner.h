// Runs the game: builds the engine, loads the first scene and drives the frame loop.
#pragma once

#include "app/options.h"

namespace app {
// The process's exit status.
int Run(const Options& options);
}  // namespace app
