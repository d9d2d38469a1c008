// The game's sounds, synthesised by our own code, so that nothing is copied from elsewhere:
// noise and oscillators shaped by envelopes and filters. Each is made once, on first use, and
// shared after that.
#pragma once

#include <memory>

namespace rg {
class AudioClip;
}

namespace art {
std::shared_ptr<rg::AudioClip> LevelCompleteJingle();  // the win sting
std::shared_ptr<rg::AudioClip> LevelFailedJingle();    // the loss sting
std::shared_ptr<rg::AudioClip> CountdownTick();
std::shared_ptr<rg::AudioClip> CountdownWarning();  // the last seconds of a countdown
// The gameplay scene's two loops (variant 0 and 1) and the calmer one of the menus (variant 2).
std::shared_ptr<rg::AudioClip> MusicLoop(int variant);
std::shared_ptr<rg::AudioClip> ButtonClick();
std::shared_ptr<rg::AudioClip> TypeTick();  // one letter of a typed text
std::shared_ptr<rg::AudioClip> StompThud();  // a robot's stomp landing
// 0 the left foot, 1 the right; `weight` from 0 (a light machine) to 1 (the heaviest), which
// sounds lower, longer and louder.
std::shared_ptr<rg::AudioClip> FootStep(int side, float weight = 0.5f);
std::shared_ptr<rg::AudioClip> Gunshot();
std::shared_ptr<rg::AudioClip> CannonShot();  // a car's shell
std::shared_ptr<rg::AudioClip> BulletImpact();
std::shared_ptr<rg::AudioClip> Explosion();
std::shared_ptr<rg::AudioClip> MissileLaunch();
std::shared_ptr<rg::AudioClip> ServoWhirr();  // two seconds of a machine folding into another shape
std::shared_ptr<rg::AudioClip> CarEngine();   // a loop at idle pitch; the car raises it with speed
std::shared_ptr<rg::AudioClip> TyreSkid();    // a loop
std::shared_ptr<rg::AudioClip> CoinPickup();
std::shared_ptr<rg::AudioClip> LowHealthAlarm();
}  // namespace art
