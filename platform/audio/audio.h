// The audio layer: the global listener pause, clips, sources and the audio system with its
// mixing back ends.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/listener.h"
