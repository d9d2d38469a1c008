/*
 * Keeps the list of playing voices and tells a back end what to start, stop and adjust. Play and
 * PlayAt both fill in a Voice and hand it to Begin, which finds room, works out gain and pan and
 * starts it. EndFrame then follows the camera, updates volumes and counts down the voices that do
 * not loop. A voice leaves voices_ together with a Stop to the back end, so the two agree. The
 * silent back end records starts, with their texts held once in KeptTexts.
 */
#include "platform/audio/audio_system.h"

#include "platform/audio/audio_source.h"
#include "platform/audio/listener.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

#include <algorithm>
#include <bit>

namespace rg {

// ---------------------------------------------------------------- kept texts

KeptTexts::KeptTexts(size_t room) : chunkRoom_(std::max<size_t>(room, 64)) {
  chunks_.reserve(16);
  chunks_.emplace_back(new char[chunkRoom_]);
  chunkSize_ = chunkRoom_;
  // Half full at most, with texts of some 16 chars on average.
  slots_.resize(std::bit_ceil(std::max<size_t>(chunkRoom_ / 8, 64)));
}

// Probes from the hash onwards, wrapping by the mask, which needs a power-of-two slot count.
// Returns the slot holding the text or the free one where it belongs; the search ends because Keep
// leaves at least half the slots free.
std::string_view* KeptTexts::Slot(std::string_view text) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = std::hash<std::string_view>{}(text) & mask;; i = (i + 1) & mask) {
    if (slots_[i].data() == nullptr || slots_[i] == text) return &slots_[i];
  }
}

// Each view is placed anew because the mask has changed. The chars stay in their chunks, so views
// given out earlier remain valid.
void KeptTexts::GrowIndex() {
  std::vector<std::string_view> old(slots_.size() * 2);
  old.swap(slots_);
  for (std::string_view kept : old) {
    if (kept.data()) *Slot(kept) = kept;
  }
}

std::string_view KeptTexts::Keep(std::string_view text) {
  if (text.empty()) return {};
  std::string_view* slot = Slot(text);
  if (slot->data()) return *slot;
  // The rest of the last chunk is given up, and no chunk is ever reallocated: with 64 chars of
  // room and 50 used, a text of 20 opens a new chunk of 64, one of 100 a chunk of 100.
  if (chunkSize_ - chunkUsed_ < text.size()) {
    chunkSize_ = std::max(chunkRoom_, text.size());
    chunks_.emplace_back(new char[chunkSize_]);
    chunkUsed_ = 0;
  }
  char* at = chunks_.back().get() + chunkUsed_;
  std::copy(text.begin(), text.end(), at);
  chunkUsed_ += text.size();
  *slot = std::string_view(at, text.size());
  // Copied out first, as GrowIndex replaces the array that slot points into.
  const std::string_view kept = *slot;
  if (++count_ * 2 > slots_.size()) GrowIndex();
  return kept;
}

// ---------------------------------------------------------------- silent back end

SilentAudioBackend::SilentAudioBackend(Engine& engine, size_t textRoom) : engine_(engine), texts_(textRoom) {
  // All the room at once, so that neither the record nor a sounding object's path grows by
  // steps in the middle of a game.
  played_.reserve(kMaxRecords);
  pathScratch_.reserve(512);
  live_.reserve(128);
}

void SilentAudioBackend::Start(const VoiceStart& voice) {
  // At 4096 records the oldest 2048 go at once, so the shift is paid once per 2048 starts, and the
  // reserved capacity is kept.
  if (played_.size() >= kMaxRecords) played_.erase(played_.begin(), played_.begin() + kMaxRecords / 2);
  std::string_view source;
  if (voice.object) {
    voice.object->PathInto(pathScratch_);
    source = texts_.Keep(pathScratch_);
  }
  played_.push_back({voice.clip ? texts_.Keep(voice.clip->name()) : std::string_view(), source, voice.volume, voice.pan,
                     voice.loop, voice.oneShot, voice.priority, paused_, engine_.time().frameCount});
  live_.push_back(voice.id);
}

void SilentAudioBackend::Stop(VoiceId id) { std::erase(live_, id); }
void SilentAudioBackend::SetVolume(VoiceId, float, float) {}

int SilentAudioBackend::Count(std::string_view clip) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const PlayedSound& p) { return p.clip == clip; }));
}

// ---------------------------------------------------------------- the system

AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine), backend_(std::make_unique<SilentAudioBackend>(engine)), paused_(AudioListener::paused()) {
  backend_->SetPaused(paused_);
  voices_.reserve(static_cast<size_t>(maxVoices) + 1);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  // Voices are not carried over: each is stopped on the old back end. nextId_ is not reset, so the
  // swap does not give another voice an id that a source still holds.
  for (const Voice& voice : voices_) backend_->Stop(voice.id);
  voices_.clear();
  backend_ = std::move(backend);
  backend_->SetPaused(paused_);
}

AudioSystem::Placement AudioSystem::PlacementOf(const AudioSource& source) {
  Placement placement;
  placement.spatialBlend = source.spatialBlend;
  if (placement.spatialBlend > 0.0f) placement.position = source.transform().position();
  placement.minDistance = source.minDistance;
  placement.maxDistance = source.maxDistance;
  placement.volume = source.volume;
  placement.channel = source.channel;
  return placement;
}

AudioSystem::Placement AudioSystem::PlacementOf(const Voice& pointVoice) {
  // The volume is 1 because PlayAt puts the requested volume in volumeScale; applying it here too
  // would count it twice.
  return {pointVoice.point, 1.0f, AudioSource::kDefaultMinDistance, AudioSource::kDefaultMaxDistance, 1.0f,
          AudioChannel::Effects};
}

float AudioSystem::VoiceVolume(const Placement& placement, float scale, float gain) const {
  const float channel = placement.channel == AudioChannel::Music ? musicVolume : effectsVolume;
  // The source's volume and the scale are clamped as a product: 0.5 at scale 3 gives 1, not 1.5.
  // With gain 0.5, channel 0.5 and master 0.8 that is heard at 0.2.
  return Clamp01(placement.volume * scale) * gain * Clamp01(channel) * Clamp01(masterVolume);
}

namespace {
// How much quieter a sound straight behind the listener is than one in front: the head's shadow.
constexpr float kBehindShadow = 0.35f;
// The last part of a source's range over which it fades to silence.
constexpr float kFadeShare = 0.2f;
}  // namespace

void AudioSystem::SetListener(const Vec3& position, const Quat& rotation) {
  listenerPosition_ = position;
  listenerRotation_ = rotation;
}

void AudioSystem::FollowCamera() {
  if (const Camera* camera = Camera::Main(engine_))
    SetListener(camera->transform().position(), camera->transform().rotation());
}

AudioSystem::Heard AudioSystem::HeardFrom(const AudioSource& source) const { return HeardFrom(PlacementOf(source)); }

AudioSystem::Heard AudioSystem::HeardFrom(const Placement& placement) const {
  const float blend = Clamp01(placement.spatialBlend);
  if (blend <= 0.0f) return {};
  const Vec3 to = placement.position - listenerPosition_;
  const float distance = glm::length(to);
  // These floors keep the gain divisions below from a zero divisor, even when the distances are 0
  // or the wrong way round.
  const float nearest = std::max(placement.minDistance, 0.01f);
  const float farthest = std::max(placement.maxDistance, nearest);
  // With distances 2 and 10, a sound at 9 gets 2 / 9, about 0.22; the fade starts at 8, so half of
  // that is left, about 0.11.
  float gain = distance <= nearest ? 1.0f : nearest / distance;
  const float fadeFrom = farthest * (1.0f - kFadeShare);
  if (distance >= farthest)
    gain = 0.0f;
  else if (distance > fadeFrom)
    gain *= (farthest - distance) / (farthest - fadeFrom);
  float pan = 0.0f;
  if (distance > 1e-4f) {
    const Vec3 heard = glm::inverse(listenerRotation_) * (to / distance);  // x right, z ahead
    pan = std::clamp(heard.x, -1.0f, 1.0f);
    gain *= 1.0f - kBehindShadow * std::max(0.0f, -heard.z);
  }
  return {1.0f + (gain - 1.0f) * blend, pan * blend};
}

bool AudioSystem::MakeRoom(int priority) {
  if (static_cast<int>(voices_.size()) < maxVoices) return true;
  if (voices_.empty()) return false;  // no voices at all may play
  // The least important voice: the highest priority number, the oldest among equals.
  auto least = voices_.begin();
  for (auto it = voices_.begin(); it != voices_.end(); ++it)
    if (it->priority > least->priority) least = it;
  // On a tie the new sound wins: against a least important voice of 128, a sound of 128 or 100
  // replaces it and one of 200 is dropped.
  if (least->priority < priority) return false;
  backend_->Stop(least->id);
  voices_.erase(least);
  return true;
}

VoiceId AudioSystem::Play(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale, bool loop,
                          bool oneShot) {
  if (!clip) return 0;
  Voice voice;
  voice.source = &source;
  voice.clip = std::move(clip);
  voice.volumeScale = volumeScale;
  voice.loop = loop;
  voice.oneShot = oneShot;
  voice.priority = Clamp(source.priority, 0, 256);
  return Begin(std::move(voice), PlacementOf(source), &source.gameObject());
}

VoiceId AudioSystem::PlayAt(std::shared_ptr<AudioClip> clip, const Vec3& position, float volume, int priority) {
  if (!clip) return 0;
  Voice voice;
  voice.atPoint = true;
  voice.point = position;
  voice.clip = std::move(clip);
  voice.volumeScale = volume;
  voice.oneShot = true;
  voice.priority = Clamp(priority, 0, 256);
  // Worked out before the call, since the order in which arguments are evaluated is not fixed and
  // the voice is moved from in that same call.
  const Placement placement = PlacementOf(voice);
  return Begin(std::move(voice), placement, nullptr);
}

VoiceId AudioSystem::Begin(Voice voice, const Placement& placement, const GameObject* object) {
  SyncPause();  // a sound started under a paused listener starts paused
  if (!MakeRoom(voice.priority)) return 0;
  voice.id = nextId_++;
  // The camera may have moved since the last EndFrame, so the first volume and pan are taken from
  // where it is now.
  if (placement.spatialBlend > 0.0f) FollowCamera();
  const Heard heard = HeardFrom(placement);
  voice.volume = VoiceVolume(placement, voice.volumeScale, heard.gain);
  voice.pan = heard.pan;
  voice.remaining = voice.clip->length();
  voice.startFrame = engine_.time().frameCount;
  // Must come before the push, which moves voice and its clip away.
  backend_->Start({voice.id, voice.clip, voice.volume, voice.pan, voice.loop, voice.oneShot, voice.priority, object});
  voices_.push_back(std::move(voice));
  return voices_.back().id;
}

void AudioSystem::Stop(VoiceId id) {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  backend_->Stop(id);
  voices_.erase(it);
}

void AudioSystem::StopAll(const AudioSource& source) {
  std::erase_if(voices_, [&](const Voice& voice) {
    if (voice.source.Get() != &source) return false;
    backend_->Stop(voice.id);
    return true;
  });
}

bool AudioSystem::IsPlaying(VoiceId id) const {
  return id && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source.Get() == &source; });
}

void AudioSystem::SyncPause() {
  const bool paused = AudioListener::paused();
  if (paused == paused_) return;
  paused_ = paused;
  backend_->SetPaused(paused);
}

void AudioSystem::EndFrame() {
  SyncPause();
  FollowCamera();
  const bool paused = paused_;
  const TimeState& time = engine_.time();
  std::erase_if(voices_, [&](Voice& voice) {
    const AudioSource* source = voice.source.Get();
    // A voice whose source has gone ends here; an empty source alone is no sign of that, as a
    // point voice has one too.
    bool ended = !source && !voice.atPoint;
    if (!ended) {
      const Placement placement = source ? PlacementOf(*source) : PlacementOf(voice);
      const Heard heard = HeardFrom(placement);
      const float volume = VoiceVolume(placement, voice.volumeScale, heard.gain);
      if (volume != voice.volume || heard.pan != voice.pan)
        backend_->SetVolume(voice.id, voice.volume = volume, voice.pan = heard.pan);
    }
    // A voice started in this frame has not played yet; a paused listener holds every voice.
    if (!ended && !paused && !voice.loop && voice.startFrame != time.frameCount) {
      // A 0.05 s sound started in frame 10, with steps of 0.02 s, has 0.03 left after frame 11,
      // 0.01 after 12 and ends in 13.
      voice.remaining -= time.unscaledDeltaTime;
      ended = voice.remaining <= 0.0;
    }
    if (ended) backend_->Stop(voice.id);
    return ended;
  });
}

// A sound at a point was the scene's, as the blast or impact it was heard from.
void AudioSystem::BeforeSceneUnload() {
  // Voices of sources are left alone; EndFrame ends them once their source is gone.
  std::erase_if(voices_, [&](const Voice& voice) {
    if (!voice.atPoint) return false;
    backend_->Stop(voice.id);
    return true;
  });
}

}  // namespace rg
