// What the game hands the rate pop-up: its store page, and the hooks through which the pop-up's
// outcome reaches the save record.
#pragma once

namespace rate_hooks {

// Marking the pop-up as seen and choosing never to be asked again both set RateOkay and save.
// Safe to call again; the latest call wins.
void Install();

}  // namespace rate_hooks
