// The window's sound: a mixing back end of the audio system on an SDL audio device. Voices are
// mixed in SDL's audio thread; the game's thread starts, stops and changes them under the
// device's lock.
#pragma once

#include "platform/audio/audio_system.h"

#include <SDL_audio.h>

#include <memory>
#include <string>
#include <vector>

namespace app {

// The voices being heard and their mixing into a device's buffer: each voice is resampled to
// the device's rate by straight-line interpolation and spread over its channels (a mono clip
// on all of them), its pan turning down the far side (the first channel is the left, the
// second the right); voices that do not loop are dropped once played out. A released voice
// fades out over a few milliseconds instead of stopping dead, so that a sound cut short (a
// source stopped, a voice given up for a more important one) does not click. When the voices
// together would go past full scale, the whole mix is turned down for that buffer, smoothly
// from the last buffer's level, rather than clipped. Not thread-safe: the back end holds the
// device's lock around it.
class VoiceMixer {
 public:
  VoiceMixer(int rate, int channels);

  void Start(rg::VoiceId id, std::shared_ptr<const rg::AudioClip> clip, float volume, bool loop, float pan = 0.0f);
  // The stopped voice, handed back so that its clip can be released outside the lock.
  std::shared_ptr<const rg::AudioClip> Stop(rg::VoiceId id);
  // Fades the voice out, then lets it go.
  void Release(rg::VoiceId id);
  void SetVolume(rg::VoiceId id, float volume, float pan = 0.0f);
  void SetPaused(bool paused) { paused_ = paused; }
  // Fills `frames` frames of interleaved samples, each within -1 to 1.
  void Mix(float* out, int frames);
  int voices() const { return static_cast<int>(voices_.size()); }
  // The clips of voices that played out or faded away, to be released outside the lock: they
  // change places with what `into` held (let go of by then), so that neither list gives up its
  // room and starting a sound allocates nothing.
  void TakeRetired(std::vector<std::shared_ptr<const rg::AudioClip>>& into);

  static constexpr float kReleaseSeconds = 0.008f;

 private:
  struct Voice {
    rg::VoiceId id = 0;
    std::shared_ptr<const rg::AudioClip> clip;
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    double position = 0.0;  // in the clip's frames
    int releaseLeft = -1;   // frames of fade left once released; -1 while it plays on
  };
  int rate_;
  int channels_;
  int releaseFrames_;
  bool paused_ = false;
  float mixGain_ = 1.0f;  // the level the last buffer ended at
  std::vector<Voice> voices_;
  std::vector<std::shared_ptr<const rg::AudioClip>> retired_;
};

class SdlAudioBackend final : public rg::AudioBackend {
 public:
  // nullptr with the reason when no device opens (there is none under a virtual display).
  static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void Start(const VoiceStart& voice) override;
  void Stop(rg::VoiceId id) override;
  void SetVolume(rg::VoiceId id, float volume, float pan) override;
  void SetPaused(bool paused) override;

 private:
  SdlAudioBackend() = default;
  static void Callback(void* self, Uint8* stream, int bytes);
  void ReleaseRetired();  // under no lock

  SDL_AudioDeviceID device_ = 0;
  int channels_ = 2;
  std::unique_ptr<VoiceMixer> mixer_;
  std::vector<std::shared_ptr<const rg::AudioClip>> releasing_;  // see ReleaseRetired
};

}  // namespace app
