// A sound source on a game object: one clip that plays (and may loop) as the source's own
// sound, plus any number of overlapping one-shot sounds. A source that plays on awake starts its
// clip whenever it becomes enabled and active; disabling it stops everything it plays.
//
// A source in the world (`spatialBlend` 1) is heard from where it stands: fainter with distance
// from the listener (full up to `minDistance`, falling as minDistance / distance, silent at
// `maxDistance`), a little fainter behind the listener, and panned to the side it is on. A
// source at 0 (the interface, music) sounds alike wherever it is.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>
#include <memory>

namespace rg {

// Which of the player's volumes a source follows.
enum class AudioChannel : uint8_t { Effects, Music };

class AudioSource final : public Component {
  RG_COMPONENT(AudioSource, Component)

  AudioSource() = default;
  AudioSource(const AudioSource& other);
  AudioSource& operator=(const AudioSource&) = delete;  // copies only settings: renewed by a fresh copy

  std::shared_ptr<AudioClip> clip;
  int priority = 128;  // 0 is the most important, 256 the least
  bool loop = false;
  float volume = 1.0f;  // 0 to 1
  bool playOnAwake = true;
  AudioChannel channel = AudioChannel::Effects;
  float spatialBlend = 0.0f;  // 0: everywhere alike; 1: from its place in the world
  // The distances of a new source, and of every sound at a point (PlayClipAtPoint).
  static constexpr float kDefaultMinDistance = 2.0f;
  static constexpr float kDefaultMaxDistance = 120.0f;
  float minDistance = kDefaultMinDistance;
  float maxDistance = kDefaultMaxDistance;

  // Starts `clip` from its beginning, replacing the source's own sound (not its one-shots).
  void Play();
  // Stops the source's own sound and its one-shots.
  void Stop();
  // Plays `sound` once on top of whatever plays, at `volumeScale` times the source's volume.
  void PlayOneShot(const std::shared_ptr<AudioClip>& sound, float volumeScale = 1.0f);
  bool isPlaying() const;

  // A sound that belongs to no object: played once from `position`, as a source in the world
  // standing there would play it, until it has played out (or its scene is unloaded). It
  // needs no object, so that the impacts and blasts of a fight make none.
  static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& sound, const Vec3& position, float volume = 1.0f,
                              int priority = 128);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  uint32_t voice_ = 0;
};

}  // namespace rg
