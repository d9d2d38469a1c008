/*
 * Mixes playing voices into the float buffer that SDL's audio thread asks for. Opening a device
 * builds a mixer for the rate and channel count SDL granted, then unpauses it, after which SDL
 * calls back for each buffer. The game's calls change the same voice list, so they hold the device
 * lock, which also keeps the callback out. A stopped voice stays in the list until mixing has
 * faded it out. Clips of finished voices wait in a list that the next started sound empties,
 * outside the lock.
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

// Rate and channels are at least 1 because the mixing divides by the one and strides by the other.
// At 48000 Hz the 0.008 s release is 384 frames.
VoiceMixer::VoiceMixer(int rate, int channels)
    : rate_(std::max(rate, 1)),
      channels_(std::max(channels, 1)),
      releaseFrames_(std::max(1, static_cast<int>(static_cast<float>(rate_) * kReleaseSeconds))) {
  voices_.reserve(kVoiceRoom);
  retired_.reserve(kVoiceRoom);
}

void VoiceMixer::Start(rg::VoiceId id, std::shared_ptr<const rg::AudioClip> clip, float volume, bool loop, float pan) {
  // An empty clip is refused here because the mixing wraps by the clip's length and reads its
  // first sample unchecked.
  if (!clip || clip->samples() <= 0) return;
  voices_.push_back({id, std::move(clip), std::max(volume, 0.0f), std::clamp(pan, -1.0f, 1.0f), loop, 0.0, -1});
}

// Cuts the voice off at once, without a fade; null when no voice has this id.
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

void VoiceMixer::Release(rg::VoiceId id) {
  // A voice already fading is left alone, since setting its count again would jump it back to
  // nearly full level.
  for (Voice& v : voices_)
    if (v.id == id && v.releaseLeft < 0) v.releaseLeft = releaseFrames_;
}

void VoiceMixer::SetVolume(rg::VoiceId id, float volume, float pan) {
  for (Voice& v : voices_)
    if (v.id == id) {
      v.volume = std::max(volume, 0.0f);
      v.pan = std::clamp(pan, -1.0f, 1.0f);
    }
}

void VoiceMixer::TakeRetired(std::vector<std::shared_ptr<const rg::AudioClip>>& into) {
  into.clear();
  into.swap(retired_);
  // The swap brings in the other list's room, which may be less than the audio thread counts on.
  if (retired_.capacity() < kVoiceRoom) retired_.reserve(kVoiceRoom);
}

void VoiceMixer::Mix(float* out, int frames) {
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
  std::fill(out, out + count, 0.0f);
  // Returning here leaves silence and freezes positions and fades, so voices resume where they
  // were.
  if (paused_) return;
  for (Voice& voice : voices_) {
    const rg::AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    const int clipChannels = clip.channels();
    // Clip frames per device frame: a 44100 Hz clip on a 48000 Hz device advances 0.91875 a frame.
    const double step = static_cast<double>(clip.frequency()) / static_cast<double>(rate_);
    const std::vector<float>& data = clip.data();
    // A balance pan: the near side stays at full volume, the far side is turned down.
    const float left = voice.volume * std::min(1.0f, 1.0f - voice.pan);
    // At pan 0.5 the left gain is half the volume and the right stays at the whole volume.
    const float right = voice.volume * std::min(1.0f, 1.0f + voice.pan);
    for (int f = 0; f < frames; ++f) {
      if (voice.position >= length) {
        if (!voice.loop) break;
        // Keeps the overshoot, so a loop stays in step: position 101 in a clip of 100 frames goes
        // on at 1.
        voice.position = std::fmod(voice.position, static_cast<double>(length));
      }
      float fade = 1.0f;
      if (voice.releaseLeft >= 0) {
        if (voice.releaseLeft == 0) break;
        // With 384 release frames the fade runs from 384/385 down to 1/385, so neither end repeats
        // full level or silence.
        fade = static_cast<float>(voice.releaseLeft--) / static_cast<float>(releaseFrames_ + 1);
      }
      const int i = static_cast<int>(voice.position);
      // The last frame blends into the first when looping, and otherwise into itself, which avoids
      // reading past the end.
      const int next = i + 1 < length ? i + 1 : (voice.loop ? 0 : i);
      const float t = static_cast<float>(voice.position - i);
      for (int c = 0; c < channels_; ++c) {
        const int source = c % clipChannels;
        const float a = data[static_cast<size_t>(i) * clipChannels + source];
        const float b = data[static_cast<size_t>(next) * clipChannels + source];
        // Pan touches the first two channels only; a mono device and any further channels get the
        // plain volume.
        const float gain = channels_ < 2 || c > 1 ? voice.volume : (c == 0 ? left : right);
        out[static_cast<size_t>(f) * channels_ + c] += (a + (b - a) * t) * gain * fade;
      }
      voice.position += step;
    }
  }
  // The audio system counts a voice's time itself; here a played-out voice is only let go.
  std::erase_if(voices_, [this](Voice& v) {
    const bool done = (!v.loop && v.position >= v.clip->samples()) || v.releaseLeft == 0;
    // Adding only while there is room keeps this list from allocating in the audio thread.
    if (done && retired_.size() < retired_.capacity()) retired_.push_back(std::move(v.clip));
    return done;
  });

  // Too loud together: this buffer's level glides from the last one's to what fits.
  float peak = 0.0f;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(out[i]));
  // A peak of 2 gives a target of 0.5; a mix that fits goes back to 1.
  const float target = peak > 1.0f ? 1.0f / peak : 1.0f;
  const float from = mixGain_;
  for (int f = 0; f < frames; ++f) {
    const float along = static_cast<float>(f + 1) / static_cast<float>(frames);
    const float gain = from + (target - from) * along;
    for (int c = 0; c < channels_; ++c) {
      float& sample = out[static_cast<size_t>(f) * channels_ + c];
      // Early in the glide the gain can still be above the target, so loud samples there need the
      // clamp.
      sample = std::clamp(sample * gain, -1.0f, 1.0f);
    }
  }
  mixGain_ = target;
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
  wanted.userdata = backend.get();
  SDL_AudioSpec got{};
  // The device opens paused, so no callback can run before the mixer exists. Rate and channels may
  // differ from those wanted, but the format may not, which the cast to float in the callback
  // relies on.
  backend->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (backend->device_ == 0) {
    error = SDL_GetError();
    return nullptr;
  }
  backend->channels_ = got.channels > 0 ? got.channels : 2;
  backend->mixer_ = std::make_unique<VoiceMixer>(got.freq > 0 ? got.freq : 48000, backend->channels_);
  SDL_PauseAudioDevice(backend->device_, 0);
  return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing ends the callbacks before the mixer they use is destroyed with the members.
  if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudioBackend::Callback(void* self, Uint8* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  backend->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / backend->channels_);
}

void SdlAudioBackend::ReleaseRetired() {
  if (releasing_.capacity() < kVoiceRoom) releasing_.reserve(kVoiceRoom);
  SDL_LockAudioDevice(device_);
  mixer_->TakeRetired(releasing_);
  SDL_UnlockAudioDevice(device_);
  // Released after the lock, so that the audio thread never waits on a free.
  releasing_.clear();
}

void SdlAudioBackend::Start(const VoiceStart& voice) {
  SDL_LockAudioDevice(device_);
  mixer_->Start(voice.id, voice.clip, voice.volume, voice.loop, voice.pan);
  SDL_UnlockAudioDevice(device_);
  ReleaseRetired();
}

void SdlAudioBackend::Stop(rg::VoiceId id) {
  SDL_LockAudioDevice(device_);
  mixer_->Release(id);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetVolume(rg::VoiceId id, float volume, float pan) {
  SDL_LockAudioDevice(device_);
  mixer_->SetVolume(id, volume, pan);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetPaused(bool paused) {
  SDL_LockAudioDevice(device_);
  mixer_->SetPaused(paused);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace app
