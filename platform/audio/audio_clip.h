// A sound: samples from -1 to 1, interleaved by channel, at a sample rate. Clips come from WAV
// resources (PCM, 8 or 16 bits) or from samples the game's own code generates, and are shared
// (std::shared_ptr) by every source that plays them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

class AudioClip {
 public:
  // nullptr and an error in the log for a rate or channel count out of range, or samples that
  // do not fill whole frames.
  static std::shared_ptr<AudioClip> Create(std::string name, int frequency, int channels, std::vector<float> samples);
  // A WAV resource ("Sounds/Stomp", ".wav" optional), loaded once while any source still holds
  // it. nullptr and a warning when it is missing or is not a WAV file this game reads.
  static std::shared_ptr<AudioClip> Load(std::string_view resourcePath);
  // Reads a whole WAV file: uncompressed PCM, 8 or 16 bits, 1 to 8 channels. Anything else is
  // refused with the reason in `error`.
  static std::shared_ptr<AudioClip> DecodeWav(std::string name, std::span<const uint8_t> file, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int samples() const { return static_cast<int>(data_.size() / static_cast<size_t>(channels_)); }  // frames
  float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }  // seconds
  const std::vector<float>& data() const { return data_; }

  static constexpr int kMaxChannels = 8;
  static constexpr int kMinFrequency = 1000;
  static constexpr int kMaxFrequency = 192000;

 private:
  AudioClip(std::string name, int frequency, int channels, std::vector<float> data);
  std::string name_;
  int frequency_;
  int channels_;
  std::vector<float> data_;
};

}  // namespace rg
