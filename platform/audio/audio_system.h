// The audio system: the voices that play, the listener's pause, and the mixing back end that
// makes them heard. Headless runs and tests use the silent back end, which plays nothing and
// records what would have played; the window brings a back end with a sound device.
//
// Voices advance in real time, so sounds go on while the game's time scale is 0, and stand
// still while the listener is paused (AudioListener::SetPaused). At most `maxVoices` play at
// once: a new sound takes the place of the least important one (the highest priority number,
// the oldest among equals) unless that one is more important than the new sound.
//
// The listener stands where the main camera does (or where SetListener put it, when there is
// no camera): every frame each voice of a source in the world gets its volume and its pan
// (-1 left, 0 centre, 1 right) from where its source stands.
//
// A sound at a point (PlayAt) is a voice of no source: heard from a place in the world as a
// source there with the default distances would be, on the effects channel, until it has played
// out or the scene it was played in is unloaded.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

class GameObject;
using VoiceId = uint32_t;

class AudioBackend {
 public:
  struct VoiceStart {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    bool oneShot = false;
    int priority = 128;
    // The object of the source that plays it, nullptr for a sound at a point; it is there
    // for this call only (its path is built by a back end that records it, and by no other).
    const GameObject* object = nullptr;
  };
  virtual ~AudioBackend() = default;
  virtual void Start(const VoiceStart& voice) = 0;
  virtual void Stop(VoiceId id) = 0;  // also for a voice that already ended by itself
  virtual void SetVolume(VoiceId id, float volume, float pan) = 0;
  virtual void SetPaused(bool paused) = 0;
};

// The texts are kept by the back end that recorded them and live as long as it does.
struct PlayedSound {
  std::string_view clip;
  std::string_view source;  // the path of the source's object; empty for a sound at a point
  float volume = 1.0f;  // as heard from the listener's place
  float pan = 0.0f;
  bool loop = false;
  bool oneShot = false;
  int priority = 128;
  bool listenerPaused = false;  // started while nothing could be heard
  int frame = 0;
};

// The one kept copy of each text given: a clip's name or an object's path. The chars go into
// chunks made up front and the index has its slots from the start, so a new text allocates
// nothing until that room is used up (and then one more chunk, or a bigger index, at once).
class KeptTexts {
 public:
  explicit KeptTexts(size_t room);
  // A view of the kept copy, equal to `text`, that stays valid as long as this store does.
  std::string_view Keep(std::string_view text);
  size_t size() const { return count_; }

 private:
  std::string_view* Slot(std::string_view text);
  void GrowIndex();

  size_t chunkRoom_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t chunkUsed_ = 0;
  size_t chunkSize_ = 0;  // of the last chunk
  std::vector<std::string_view> slots_;  // open addressing; a free slot has no data
  size_t count_ = 0;
};

class SilentAudioBackend final : public AudioBackend {
 public:
  // A game names a bounded set of clips and sounding objects; `textRoom` chars hold them all.
  static constexpr size_t kTextRoom = 64 * 1024;
  explicit SilentAudioBackend(Engine& engine, size_t textRoom = kTextRoom);
  void Start(const VoiceStart& voice) override;
  void Stop(VoiceId id) override;
  void SetVolume(VoiceId id, float volume, float pan) override;
  void SetPaused(bool paused) override { paused_ = paused; }

  // What played, oldest first; the oldest records go once there are kMaxRecords.
  const std::vector<PlayedSound>& played() const { return played_; }
  int Count(std::string_view clip) const;
  int sounding() const { return static_cast<int>(live_.size()); }
  bool paused() const { return paused_; }
  void Clear() { played_.clear(); }
  static constexpr size_t kMaxRecords = 4096;

 private:
  Engine& engine_;
  KeptTexts texts_;
  std::string pathScratch_;
  std::vector<PlayedSound> played_;
  std::vector<VoiceId> live_;
  bool paused_ = false;
};

class AudioSystem final : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);

  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The silent back end when it is the one in use, else nullptr.
  SilentAudioBackend* silentBackend() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }

  int maxVoices = 32;
  // The player's volumes, 0 to 1: every voice is heard at its own volume times its channel's
  // (music or effects) times the master volume; a change is heard at the end of the frame.
  float masterVolume = 1.0f;
  float musicVolume = 1.0f;
  float effectsVolume = 1.0f;
  int voiceCount() const { return static_cast<int>(voices_.size()); }

  // Where the sound is heard from when no camera is in the scene.
  void SetListener(const Vec3& position, const Quat& rotation);
  const Vec3& listenerPosition() const { return listenerPosition_; }
  // How loud (0 to 1) and on which side (-1 to 1) a source sounds from the listener's place.
  struct Heard {
    float gain = 1.0f;
    float pan = 0.0f;
  };
  Heard HeardFrom(const AudioSource& source) const;

  // Plays `clip` once from `position`, at `volume` (0 to 1) and `priority`, with no object to
  // carry it; 0 when it was dropped for more important sounds.
  VoiceId PlayAt(std::shared_ptr<AudioClip> clip, const Vec3& position, float volume, int priority);

  // ---- used by AudioSource
  // 0 when the sound was dropped for more important ones.
  VoiceId Play(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale, bool loop, bool oneShot);
  void Stop(VoiceId id);
  void StopAll(const AudioSource& source);
  bool IsPlaying(VoiceId id) const;
  bool IsPlaying(const AudioSource& source) const;

  void EndFrame() override;
  void BeforeSceneUnload() override;

 private:
  struct Voice {
    VoiceId id = 0;
    Ref<AudioSource> source;  // empty for a sound at a point
    bool atPoint = false;
    Vec3 point{0.0f};
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.0f;
    float volume = 1.0f;  // as last told to the back end
    float pan = 0.0f;
    bool loop = false;
    bool oneShot = false;
    int priority = 128;
    double remaining = 0.0;  // seconds left of a voice that does not loop
    int startFrame = 0;
  };
  // Where and how a voice is placed in the world: its source's settings, or a point's.
  struct Placement {
    Vec3 position{0.0f};
    float spatialBlend = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float volume = 1.0f;
    AudioChannel channel = AudioChannel::Effects;
  };
  static Placement PlacementOf(const AudioSource& source);
  static Placement PlacementOf(const Voice& pointVoice);
  Heard HeardFrom(const Placement& placement) const;
  float VoiceVolume(const Placement& placement, float scale, float gain) const;
  bool MakeRoom(int priority);
  // Starts `voice` (its id, clip, scale, loop, one-shot and priority set) as placed there.
  VoiceId Begin(Voice voice, const Placement& placement, const GameObject* object);
  void SyncPause();
  void FollowCamera();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  bool paused_ = false;
  Vec3 listenerPosition_{0.0f};
  Quat listenerRotation_ = QuatIdentity();
};

}  // namespace rg
