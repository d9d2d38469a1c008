// The game's sounds, synthesised by our own code: short jingles and loops made of sine tones
// with simple envelopes, so that nothing is copied from elsewhere.
#pragma once

#include <memory>

namespace rg {
class AudioClip;
}

namespace art {
std::shared_ptr<rg::AudioClip> LevelCompleteJingle();
std::shared_ptr<rg::AudioClip> LevelFailedJingle();
std::shared_ptr<rg::AudioClip> CountdownTick();
std::shared_ptr<rg::AudioClip> MusicLoop(int variant);
std::shared_ptr<rg::AudioClip> ButtonClick();
std::shared_ptr<rg::AudioClip> TypeTick();  // one letter of a typed text
}  // namespace art
