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

class SdlAudioBackend final : public rg::AudioBackend {
 public:
  // nullptr with the reason when no device opens (there is none under a virtual display).
  static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void Start(const VoiceStart& voice) override;
  void Stop(rg::VoiceId id) override;
  void SetVolume(rg::VoiceId id, float volume) override;
  void SetPaused(bool paused) override;

 private:
  SdlAudioBackend() = default;
  static void Callback(void* self, Uint8* stream, int bytes);
  void Mix(float* out, int frames);

  struct Voice {
    rg::VoiceId id = 0;
    std::shared_ptr<const rg::AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    double position = 0.0;  // in the clip's frames
  };
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 48000;
  int channels_ = 2;
  bool paused_ = false;
  std::vector<Voice> voices_;
};

}  // namespace app
