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

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
  if (!StartAudio(error)) return nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = &SdlAudioBackend::Callback;
  std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
  wanted.userdata = backend.get();
  backend->voices_.reserve(kVoiceRoom);
  SDL_AudioSpec got{};
  backend->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (backend->device_ == 0) {
    error = SDL_GetError();
    return nullptr;
  }
  backend->rate_ = got.freq > 0 ? got.freq : 48000;
  backend->channels_ = got.channels > 0 ? got.channels : 2;
  SDL_PauseAudioDevice(backend->device_, 0);
  return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudioBackend::Callback(void* self, Uint8* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  backend->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / backend->channels_);
}

// Each voice is resampled to the device's rate by straight-line interpolation and spread over
// the device's channels (a mono clip on all of them).
void SdlAudioBackend::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels_), 0.0f);
  if (paused_) return;
  for (Voice& voice : voices_) {
    const rg::AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    const int clipChannels = clip.channels();
    if (length <= 0) continue;
    const double step = static_cast<double>(clip.frequency()) / static_cast<double>(rate_);
    const std::vector<float>& data = clip.data();
    for (int f = 0; f < frames; ++f) {
      if (voice.position >= length) {
        if (!voice.loop) break;
        voice.position = std::fmod(voice.position, static_cast<double>(length));
      }
      const int i = static_cast<int>(voice.position);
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
  // Voices that reached their end are let go here; the audio system counts their time itself.
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->samples(); });
  for (int i = 0; i < frames * channels_; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudioBackend::Start(const VoiceStart& voice) {
  if (!voice.clip || voice.clip->samples() <= 0) return;
  Voice v{voice.id, voice.clip, std::max(voice.volume, 0.0f), voice.loop, 0.0};
  SDL_LockAudioDevice(device_);
  voices_.push_back(std::move(v));
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::Stop(rg::VoiceId id) {
  // The clip is released outside the lock, so the audio thread never waits on a free.
  std::vector<Voice> stopped;
  SDL_LockAudioDevice(device_);
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->id == id) {
      stopped.push_back(std::move(*it));
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetVolume(rg::VoiceId id, float volume) {
  SDL_LockAudioDevice(device_);
  for (Voice& v : voices_)
    if (v.id == id) v.volume = std::max(volume, 0.0f);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetPaused(bool paused) {
  SDL_LockAudioDevice(device_);
  paused_ = paused;
  SDL_UnlockAudioDevice(device_);
}

}  // namespace app
