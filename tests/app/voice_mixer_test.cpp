// The window's sound mixer, fed clips and read buffer by buffer as the device would.
#include "app/window/sdl_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Exercises the mixer with clips whose output can be worked out by hand. Clips hold interleaved
// samples; each test starts voices under numeric ids, pulls buffers through the Mix helper and
// compares the samples. A mixer keeps its play positions between pulls, so the order and length of
// the pulls decide which samples a later check sees.
std::shared_ptr<const rg::AudioClip> Clip(int frequency, int channels, std::vector<float> samples) {
  return rg::AudioClip::Create("test", frequency, channels, std::move(samples));
}

std::vector<float> Mix(app::VoiceMixer& mixer, int frames, int channels) {
  // The 99 fill exposes any sample the mixer leaves unwritten. The mixer is told only the frame
  // count, so channels must equal its own channel count or the buffer has the wrong size.
  std::vector<float> out(static_cast<size_t>(frames * channels), 99.0f);
  mixer.Mix(out.data(), frames);
  return out;
}

void ExpectSamples(const std::vector<float>& got, const std::vector<float>& expected) {
  // A size mismatch ends this helper before the loop can index past the shorter vector, but the
  // calling test carries on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << "sample " << i;
}

TEST(VoiceMixer, AClipIsResampledToTheDeviceAndSpreadOverItsChannels) {
  app::VoiceMixer mixer(48000, 2);
  mixer.Start(1, Clip(24000, 1, {0.0f, 0.5f, 1.0f, 0.5f}), 1.0f, false);
  // Each output frame advances 24000 / 48000 = 0.5 clip samples, so four samples last eight
  // frames. Frame 7 falls at 3.5, with no later sample to blend towards, and holds 0.5; frames 8
  // and 9 are silence.
  const std::vector<float> out = Mix(mixer, 10, 2);
  // Half the device's rate: every second sample lies between two of the clip's.
  const std::vector<float> left = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.5f, 0.0f, 0.0f};
  for (size_t f = 0; f < left.size(); ++f) {
    EXPECT_NEAR(out[2 * f], left[f], 1e-5f) << "frame " << f;
    EXPECT_EQ(out[2 * f], out[2 * f + 1]) << "a mono clip sounds alike on both sides";
  }
  EXPECT_EQ(mixer.voices(), 0) << "a played-out voice is let go";
}

TEST(VoiceMixer, LoopsWrapAndStereoKeepsItsSides) {
  app::VoiceMixer mixer(1000, 2);
  mixer.Start(7, Clip(1000, 2, {0.5f, -0.5f, 0.25f, -0.25f}), 1.0f, true);
  // Five frames of a two-frame clip end after its first frame, so the next pull must begin with
  // its second, 0.25.
  ExpectSamples(Mix(mixer, 5, 2), {0.5f, -0.5f, 0.25f, -0.25f, 0.5f, -0.5f, 0.25f, -0.25f, 0.5f, -0.5f});
  ExpectSamples(Mix(mixer, 1, 2), {0.25f, -0.25f});  // the next buffer goes on where the last stopped
  EXPECT_EQ(mixer.voices(), 1);
  EXPECT_NE(mixer.Stop(7), nullptr);
  EXPECT_EQ(mixer.Stop(7), nullptr) << "already gone";
  ExpectSamples(Mix(mixer, 2, 2), {0.0f, 0.0f, 0.0f, 0.0f});
}

TEST(VoiceMixer, VolumesScaleVoicesAndTheSumIsClipped) {
  app::VoiceMixer mixer(1000, 1);
  const auto steady = Clip(1000, 1, {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f});
  mixer.Start(1, steady, 0.5f, false);
  ExpectSamples(Mix(mixer, 1, 1), {0.4f});
  mixer.Start(2, steady, 1.0f, false);
  ExpectSamples(Mix(mixer, 1, 1), {1.0f});  // 0.4 + 0.8, held within range
  mixer.SetVolume(2, 0.25f);
  mixer.SetVolume(1, -3.0f);  // no negative volume turns a sound upside down
  // Voice 2 gives 0.8 * 0.25 = 0.2 and voice 1 nothing. A volume of -3 taken as it is would add
  // -2.4.
  ExpectSamples(Mix(mixer, 1, 1), {0.2f});
}

TEST(VoiceMixer, WhilePausedNothingSoundsAndNothingAdvances) {
  app::VoiceMixer mixer(1000, 1);
  mixer.Start(1, Clip(1000, 1, {0.1f, 0.2f, 0.3f}), 1.0f, false);
  ExpectSamples(Mix(mixer, 1, 1), {0.1f});
  mixer.SetPaused(true);
  ExpectSamples(Mix(mixer, 2, 1), {0.0f, 0.0f});
  mixer.SetPaused(false);
  ExpectSamples(Mix(mixer, 3, 1), {0.2f, 0.3f, 0.0f});
  mixer.Start(2, nullptr, 1.0f, false);
  EXPECT_EQ(mixer.voices(), 0) << "nothing to play is not a voice";
}

TEST(VoiceMixer, PanTurnsDownTheFarSide) {
  app::VoiceMixer mixer(1000, 2);
  const auto steady = Clip(1000, 1, std::vector<float>(8, 0.5f));
  mixer.Start(1, steady, 1.0f, false, -1.0f);
  ExpectSamples(Mix(mixer, 1, 2), {0.5f, 0.0f});
  mixer.SetVolume(1, 1.0f, 0.5f);
  // Pan 0.5 halves the left side, 0.5 to 0.25, and leaves the right at full level.
  ExpectSamples(Mix(mixer, 1, 2), {0.25f, 0.5f});
}

// Numbers a listener would hear as clicks: the largest step from one sample to the next.
float LargestStep(const std::vector<float>& samples) {
  float step = 0.0f;
  for (size_t i = 1; i < samples.size(); ++i) step = std::max(step, std::abs(samples[i] - samples[i - 1]));
  return step;
}

TEST(VoiceMixer, AReleasedVoiceFadesOutInsteadOfClicking) {
  constexpr int kRate = 48000;
  app::VoiceMixer mixer(kRate, 1);
  // One second of sound outlasts the 1100 frames mixed, so the voice can end only through its
  // release.
  mixer.Start(1, Clip(kRate, 1, std::vector<float>(kRate, 0.8f)), 1.0f, false);
  std::vector<float> out = Mix(mixer, 100, 1);
  mixer.Release(1);
  const std::vector<float> after = Mix(mixer, 1000, 1);
  // Joined so that the step across the buffer boundary is measured too; a hard cut would show as
  // 0.8.
  out.insert(out.end(), after.begin(), after.end());
  EXPECT_LT(LargestStep(out), 0.01f) << "from 0.8 to silence over some milliseconds";
  EXPECT_EQ(after.back(), 0.0f);
  EXPECT_EQ(mixer.voices(), 0) << "let go once faded";
  std::vector<std::shared_ptr<const rg::AudioClip>> retired;
  mixer.TakeRetired(retired);
  EXPECT_EQ(retired.size(), 1u) << "its clip waits to be released outside the lock";
  // The vector still holds the first clip here, so the call must replace its contents rather than
  // append.
  mixer.TakeRetired(retired);
  EXPECT_TRUE(retired.empty()) << "handed over once";
}

TEST(VoiceMixer, ManyLoudVoicesAreTurnedDownTogetherRatherThanClipped) {
  constexpr int kRate = 48000;
  app::VoiceMixer mixer(kRate, 2);
  std::vector<float> tone(kRate);
  // A period is about 126 samples, so each 1024-frame buffer holds several peaks.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.9f * std::sin(static_cast<float>(i) * 0.05f);
  const auto loud = Clip(kRate, 1, tone);
  std::vector<float> out = Mix(mixer, 1024, 2);
  for (rg::VoiceId id = 1; id <= 12; ++id) mixer.Start(id, loud, 1.0f, false);
  for (int buffer = 0; buffer < 4; ++buffer) {
    const std::vector<float> next = Mix(mixer, 1024, 2);
    out.insert(out.end(), next.begin(), next.end());
  }
  int atFullScale = 0;
  for (float sample : out) {
    ASSERT_LE(std::abs(sample), 1.0f);
    if (std::abs(sample) >= 0.999f) ++atFullScale;
  }
  // One stereo buffer is 2048 samples, so the bound allows little more than the first loud one.
  // Plain clipping would flatten roughly 7700 of the 8192.
  EXPECT_LT(atFullScale, 2100) << "the first loud buffer glides down; the later ones are not flattened at the top";
  // Twelve voices of 0.9 would be 10.8: the later buffers peak near full scale, not past it.
  float peak = 0.0f;
  for (size_t i = out.size() - 2048; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
  EXPECT_GT(peak, 0.9f);
}

}  // namespace
