/*
 * Makes sounds by two routes that end in the same private constructor. Load looks in a cache of
 * weak pointers, then reads the resource's bytes and hands them to DecodeWav, which walks the RIFF
 * chunks, checks the format and converts the samples to floats; Create takes floats that are
 * already made. Both routes pass ValidFormat first, so the divisions by rate and channel count in
 * samples() and length() have no zero divisor. Failure is a nullptr: Create and Load log it, while
 * DecodeWav reports it only through its error argument.
 */
#include "platform/audio/audio_clip.h"

#include "platform/core/log.h"
#include "platform/io/resources.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace rg {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> data)
    : name_(std::move(name)), frequency_(frequency), channels_(channels), data_(std::move(data)) {}

static bool ValidFormat(int frequency, int channels) {
  return frequency >= AudioClip::kMinFrequency && frequency <= AudioClip::kMaxFrequency && channels >= 1 &&
         channels <= AudioClip::kMaxChannels;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frequency, int channels, std::vector<float> samples) {
  // The channel test must come first, since the remainder would divide by zero for 0 channels.
  // Seven samples in 2 channels are refused because 7 % 2 leaves 1; an empty vector passes and
  // gives a clip of length 0.
  if (!ValidFormat(frequency, channels) || samples.size() % static_cast<size_t>(channels) != 0) {
    Log::Error("Audio clip '" + name + "': " + std::to_string(samples.size()) + " samples at " +
               std::to_string(frequency) + " Hz in " + std::to_string(channels) + " channels is not a sound");
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), frequency, channels, std::move(samples)));
}

namespace {

// Built byte by byte, so the result is little-endian on any host and the pointer needs no
// alignment. The top byte is widened before its shift because a value of 128 or more would not fit
// a signed int there.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Format {
  bool found = false;
  uint16_t tag = 0;
  int channels = 0;
  int frequency = 0;
  int bits = 0;
  int blockAlign = 0;
};

// The "fmt " chunk; WAVE_FORMAT_EXTENSIBLE counts as PCM when its sub-format is PCM.
bool ReadFormat(const uint8_t* chunk, uint32_t size, Format& format, std::string& error) {
  if (size < 16) return error = "its format chunk is too short", false;
  format.found = true;
  format.tag = U16(chunk);
  format.channels = U16(chunk + 2);
  format.frequency = static_cast<int>(U32(chunk + 4));
  format.blockAlign = U16(chunk + 12);
  format.bits = U16(chunk + 14);
  // The sub-format begins at byte 24 with the plain tag in its first two bytes. Below 40 bytes the
  // tag stays 0xFFFE, which DecodeWav then refuses.
  if (format.tag == 0xFFFE && size >= 40) format.tag = U16(chunk + 24);
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::string name, std::span<const uint8_t> file, std::string* error) {
  std::string reason;
  auto fail = [&](std::string why) -> std::shared_ptr<AudioClip> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  const uint8_t* bytes = file.data();
  const size_t size = file.size();
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF/WAVE header)");

  Format format;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
  // A pass needs a whole 8-byte chunk header, so `size - body` cannot wrap below zero. A 16-byte
  // format chunk at 12 has its body at 20 and the next chunk at 36.
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = bytes + at;
    const uint32_t chunkSize = U32(chunk + 4);
    const size_t body = at + 8;
    const size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize > available) return fail("its format chunk runs past the end of the file");
      if (!ReadFormat(bytes + body, chunkSize, format, reason)) return fail(reason);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A writer that did not know the length leaves it too large: take what is there.
      samples = bytes + body;
      sampleBytes = std::min<size_t>(chunkSize, available);
      // The walk ends here, so a format chunk counts only if it comes before the samples.
      break;
    }
    if (chunkSize > available) break;
    at = body + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
  }
  if (!format.found) return fail("it has no format chunk");
  if (format.tag != 1) return fail("it is not uncompressed PCM (format " + std::to_string(format.tag) + ")");
  if (format.bits != 8 && format.bits != 16)
    return fail("it has " + std::to_string(format.bits) + "-bit samples; only 8 and 16 bits are read");
  if (!ValidFormat(format.frequency, format.channels))
    return fail("it has " + std::to_string(format.channels) + " channels at " + std::to_string(format.frequency) +
                " Hz, which is out of range");
  if (!samples) return fail("it has no data chunk");

  const size_t bytesPerSample = static_cast<size_t>(format.bits / 8);
  const size_t frameBytes = bytesPerSample * static_cast<size_t>(format.channels);
  // With 16-bit stereo a frame is 4 bytes, so 10 bytes give 2 frames and 4 values.
  const size_t frames = sampleBytes / frameBytes;  // a torn last frame is dropped
  std::vector<float> data(frames * static_cast<size_t>(format.channels));
  for (size_t i = 0; i < data.size(); ++i) {
    const uint8_t* s = samples + i * bytesPerSample;
    // Eight-bit samples are unsigned around 128, so 0 becomes -1 and 128 becomes 0. Sixteen-bit
    // ones are signed: -32768 becomes -1 and 32767 lands just below 1.
    data[i] = format.bits == 8 ? (static_cast<float>(s[0]) - 128.0f) / 128.0f
                               : static_cast<float>(static_cast<int16_t>(U16(s))) / 32768.0f;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), format.frequency, format.channels, std::move(data)));
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view resourcePath) {
  // Weak pointers let a clip be freed with its last holder; the expired entry stays until the next
  // successful Load of that path replaces it. Failures are not remembered, so a missing path is
  // looked up and warned about each time.
  static std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> loaded;
  if (auto it = loaded.find(resourcePath); it != loaded.end())
    if (auto clip = it->second.lock()) return clip;
  const auto bytes = Resources::LoadBytes(resourcePath, {".wav"});
  if (!bytes) {
    Log::Warning("Audio clip resource not found: " + std::string(resourcePath));
    return nullptr;
  }
  std::string error;
  auto clip = DecodeWav(std::string(resourcePath), *bytes, &error);
  if (!clip) {
    Log::Warning("Audio clip resource " + std::string(resourcePath) + " cannot be read: " + error);
    return nullptr;
  }
  loaded[std::string(resourcePath)] = clip;
  return clip;
}

}  // namespace rg
