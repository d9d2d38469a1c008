/*
 * Plays the game's sounds by adding up the active voices in a callback that SDL runs on its audio
 * thread. Open starts the device and builds a VoiceMixer for the rate and channels it got. The
 * game's calls change the mixer's voices under the device lock, which SDL also holds around the
 * callback, so Mix never meets a half-made change.
 */
#include "app/window/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// SDL's audio subsystem, started on first use and kept for the run.
bool StartAudio(std::string& error) {
  if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  error = SDL_GetError();
  return false;
}

// Room for this many sounds at once without growing inside the audio thread's lock.
constexpr size_t kVoiceRoom = 64;

}  // namespace

VoiceMixer::VoiceMixer(int rate, int channels) : rate_(std::max(rate, 1)), channels_(std::max(channels, 1)) {
  voices_.reserve(kVoiceRoom);
}

// A missing or empty clip is ignored, so Mix can count on a length above zero when it wraps a
// loop.
void VoiceMixer::Start(rg::VoiceId id, std::shared_ptr<const rg::AudioClip> clip, float volume, bool loop) {
  if (!clip || clip->samples() <= 0) return;
  voices_.push_back({id, std::move(clip), std::max(volume, 0.0f), loop, 0.0});
}

std::shared_ptr<const rg::AudioClip> VoiceMixer::Stop(rg::VoiceId id) {
  std::shared_ptr<const rg::AudioClip> clip;
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->id == id) {
      clip = std::move(it->clip);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  return clip;
}

void VoiceMixer::SetVolume(rg::VoiceId id, float volume) {
  for (Voice& v : voices_)
    if (v.id == id) v.volume = std::max(volume, 0.0f);
}

void VoiceMixer::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels_), 0.0f);
  // Silence is already written, and positions stand still, so voices resume where they stopped.
  if (paused_) return;
  for (Voice& voice : voices_) {
    const rg::AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    const int clipChannels = clip.channels();
    // Clip frames per output frame: a 44100 Hz clip on a 48000 Hz device advances 0.91875 each
    // time.
    const double step = static_cast<double>(clip.frequency()) / static_cast<double>(rate_);
    const std::vector<float>& data = clip.data();
    for (int f = 0; f < frames; ++f) {
      if (voice.position >= length) {
        if (!voice.loop) break;
        // fmod keeps the fraction, so a loop does not drift: position 10.5 in a clip of 10 frames
        // becomes 0.5.
        voice.position = std::fmod(voice.position, static_cast<double>(length));
      }
      const int i = static_cast<int>(voice.position);
      // At the last frame a loop blends towards its first frame, while a single play holds the
      // last one.
      const int next = i + 1 < length ? i + 1 : (voice.loop ? 0 : i);
      const float t = static_cast<float>(voice.position - i);
      for (int c = 0; c < channels_; ++c) {
        const int source = c % clipChannels;
        const float a = data[static_cast<size_t>(i) * clipChannels + source];
        const float b = data[static_cast<size_t>(next) * clipChannels + source];
        out[static_cast<size_t>(f) * channels_ + c] += (a + (b - a) * t) * voice.volume;
      }
      voice.position += step;
    }
  }
  // The audio system counts a voice's time itself; here a played-out voice is only let go.
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->samples(); });
  // Voices are summed without scaling, so several loud ones can pass 1; clamping waits until all
  // are added.
  for (int i = 0; i < frames * channels_; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
  if (!StartAudio(error)) return nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = &SdlAudioBackend::Callback;
  std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
  // The raw pointer stays valid when the unique_ptr is handed on, since the object itself does not
  // move.
  wanted.userdata = backend.get();
  SDL_AudioSpec got{};
  backend->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (backend->device_ == 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // SDL may change the rate and channel count, as allowed above, but not the format, so the
  // callback can rely on floats.
  backend->channels_ = got.channels > 0 ? got.channels : 2;
  backend->mixer_ = std::make_unique<VoiceMixer>(got.freq > 0 ? got.freq : 48000, backend->channels_);
  // A device opens paused. It is let run only now because the callback uses mixer_ and channels_.
  SDL_PauseAudioDevice(backend->device_, 0);
  return backend;
}

// Closing the device ends the callback before the mixer_ member is destroyed.
SdlAudioBackend::~SdlAudioBackend() {
  if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudioBackend::Callback(void* self, Uint8* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  // Bytes to floats to frames: 8192 bytes are 2048 floats, or 1024 stereo frames.
  backend->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / backend->channels_);
}

void SdlAudioBackend::Start(const VoiceStart& voice) {
  SDL_LockAudioDevice(device_);
  mixer_->Start(voice.id, voice.clip, voice.volume, voice.loop);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::Stop(rg::VoiceId id) {
  SDL_LockAudioDevice(device_);
  // Released after the lock, so that the audio thread never waits on a free.
  std::shared_ptr<const rg::AudioClip> stopped = mixer_->Stop(id);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetVolume(rg::VoiceId id, float volume) {
  SDL_LockAudioDevice(device_);
  mixer_->SetVolume(id, volume);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetPaused(bool paused) {
  SDL_LockAudioDevice(device_);
  mixer_->SetPaused(paused);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace app
