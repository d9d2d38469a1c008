/*
 * Holds the process-wide pause flag, which starts out as false.
 */
#include "platform/audio/listener.h"

namespace rg::AudioListener {
namespace {
bool g_paused = false;
}
bool paused() { return g_paused; }
void SetPaused(bool paused) { g_paused = paused; }
}  // namespace rg::AudioListener
