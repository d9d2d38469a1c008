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
std::shared_ptr<rg::AudioClip> StompThud();  // a robot's stomp landing
std::shared_ptr<rg::AudioClip> FootStep(int side);  // 0 the left foot, 1 the right
}  // namespace art
