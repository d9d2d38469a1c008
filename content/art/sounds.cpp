/*
 * Computes the samples of each sound when it is asked for and hands them over as a one-channel
 * clip. Melody turns a list of notes into samples, Clip wraps them with the shared rate, and the
 * public functions supply the notes and the volume. MusicLoop calls Melody once per beat and joins
 * the parts. Nothing is cached here, so a repeated call does the work again.
 */
#include "content/art/sounds.h"

#include "platform/audio/audio.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace art {
namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

struct Note {
  float frequency;  // 0 is a rest
  float seconds;
};

// Notes one after another, each with a short attack and an exponential fade.
std::vector<float> Melody(std::initializer_list<Note> notes, float volume) {
  std::vector<float> samples;
  for (const Note& note : notes) {
    // The fraction is dropped: 0.015 s gives 330.75, so 330 samples.
    const int count = static_cast<int>(note.seconds * kRate);
    for (int i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) / kRate;
      // Rises from silence over 10 ms, because a tone starting at full level would click.
      const float attack = std::min(1.0f, t / 0.01f);
      // Scaled by the note's length, so a short note and a long one both fall to about 5% (e to
      // the -3) by their end.
      const float fade = std::exp(-3.0f * t / note.seconds);
      const float tone = note.frequency > 0 ? std::sin(kTwoPi * note.frequency * t) +
                                                  0.3f * std::sin(kTwoPi * 2.0f * note.frequency * t)
                                            : 0.0f;
      // The tone and its octave add up to at most 1 + 0.3, so dividing by 1.3 keeps the result
      // within the volume.
      samples.push_back(volume * attack * fade * tone / 1.3f);
    }
  }
  return samples;
}

std::shared_ptr<rg::AudioClip> Clip(const char* name, std::vector<float> samples) {
  return rg::AudioClip::Create(name, kRate, 1, std::move(samples));
}

}  // namespace

std::shared_ptr<rg::AudioClip> LevelCompleteJingle() {
  return Clip("LevelComplete", Melody({{523.3f, 0.15f}, {659.3f, 0.15f}, {784.0f, 0.15f}, {1046.5f, 0.5f}}, 0.6f));
}

std::shared_ptr<rg::AudioClip> LevelFailedJingle() {
  return Clip("LevelFailed", Melody({{392.0f, 0.25f}, {370.0f, 0.25f}, {349.2f, 0.25f}, {261.6f, 0.7f}}, 0.6f));
}

// The rest pads the clip to one second: 0.08 + 0.92.
std::shared_ptr<rg::AudioClip> CountdownTick() { return Clip("CountdownTick", Melody({{1200.0f, 0.08f}, {0, 0.92f}}, 0.4f)); }

std::shared_ptr<rg::AudioClip> ButtonClick() { return Clip("ButtonClick", Melody({{880.0f, 0.04f}}, 0.3f)); }

std::shared_ptr<rg::AudioClip> TypeTick() { return Clip("TypeTick", Melody({{1600.0f, 0.015f}}, 0.12f)); }

// Low tones that fall off fast: the weight of a heavy machine meeting the ground.
std::shared_ptr<rg::AudioClip> StompThud() { return Clip("StompThud", Melody({{55.0f, 0.12f}, {41.2f, 0.5f}}, 0.9f)); }

std::shared_ptr<rg::AudioClip> FootStep(int side) {
  return Clip(side == 0 ? "LeftFootStep" : "RightFootStep", Melody({{side == 0 ? 98.0f : 92.5f, 0.09f}}, 0.35f));
}

std::shared_ptr<rg::AudioClip> MusicLoop(int variant) {
  // Two four-bar bass lines in A minor; the loop flag makes them endless.
  static const float kRoots[2][4] = {{110.0f, 87.3f, 98.0f, 82.4f}, {110.0f, 130.8f, 98.0f, 110.0f}};
  // Even variants take the first line and odd ones the second; variant must not be negative, as it
  // indexes the table.
  const float* roots = kRoots[variant % 2];
  std::vector<float> samples;
  for (int bar = 0; bar < 4; ++bar)
    for (int beat = 0; beat < 4; ++beat) {
      // Odd beats play a fifth higher: 110 Hz becomes 165.
      const float f = roots[bar] * (beat % 2 ? 1.5f : 1.0f);
      // Two quarter-second notes make a half-second beat, so the 16 beats last about 8 seconds.
      auto part = Melody({{f, 0.25f}, {f * 2.0f, 0.25f}}, 0.25f);
      samples.insert(samples.end(), part.begin(), part.end());
    }
  return Clip(variant % 2 ? "MusicLoopB" : "MusicLoopA", std::move(samples));
}

}  // namespace art
