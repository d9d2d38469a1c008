/*
 * Passes a source's requests to the engine's AudioSystem, which does the playing and reads the
 * source's settings. Only the source's own sound has its id kept, in voice_, so that a new Play
 * replaces just that one; one-shots are reached through StopAll alone. Enabling may start the
 * clip, while disabling and destruction both end in Stop.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

namespace rg {

RG_REGISTER(AudioSource, RG_METHOD(Play), RG_METHOD(Stop))

// A copy is a new source: it plays nothing until asked.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      priority(other.priority),
      loop(other.loop),
      volume(other.volume),
      playOnAwake(other.playOnAwake),
      channel(other.channel),
      spatialBlend(other.spatialBlend),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance) {}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source ('" + gameObject().name() + "')");
    return;
  }
  AudioSystem& audio = engine().System<AudioSystem>();
  // Stopping by id leaves running one-shots alone; an id whose voice has already ended is ignored.
  if (voice_) audio.Stop(voice_);
  // The scale is 1 because the system applies the source's volume itself; voice_ becomes 0 without
  // a clip or when no voice was granted.
  voice_ = clip ? audio.Play(*this, clip, 1.0f, loop, false) : 0;
}

void AudioSource::Stop() {
  if (AudioSystem* audio = engine().FindSystem<AudioSystem>()) audio->StopAll(*this);
  voice_ = 0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& sound, float volumeScale) {
  if (!sound) {
    Log::Warning("PlayOneShot was called with no audio clip ('" + gameObject().name() + "')");
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source ('" + gameObject().name() + "')");
    return;
  }
  engine().System<AudioSystem>().Play(*this, sound, volumeScale, false, true);
}

bool AudioSource::isPlaying() const {
  const AudioSystem* audio = engine().FindSystem<AudioSystem>();
  return audio && audio->IsPlaying(*this);
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& sound, const Vec3& position, float volume,
                                  int priority) {
  if (sound) Engine::Current().System<AudioSystem>().PlayAt(sound, position, volume, priority);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace rg
