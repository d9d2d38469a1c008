/*
 * Computes sounds sample by sample and wraps them in mono clips. Each public function hands Once a
 * name and a lambda; on the first call the lambda builds a buffer from Melody, MakeBlast or its
 * own loop, layers further parts with MixInto and sets the level, and later calls get the stored
 * clip. Most sounds end in Finish, which also fades the tail; the engine, skid and music loops
 * scale themselves, because that fade would be heard at each repeat. Noise, filters and phases
 * start afresh in each build.
 */
#include "content/art/sounds.h"

#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace art {
namespace {

// Samples per second. Tones and cut-offs have to stay below half of it, 11025 Hz; the hi-hat's
// 11000 only just does.
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

// ---------------------------------------------------------------- building blocks

// White noise from a fixed seed: the same clip on every run and machine.
class Noise {
 public:
  // A state of 0 would stay 0 through every shift and make Next return -1 for good, so a seed of 0
  // becomes 1.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state runs from 1 to 2^32 - 1, so dividing by 2^31 gives 0 to 2, and the result lies
    // between -1 and 1.
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// A one-pole low-pass filter; its cut-off may move from sample to sample.
class LowPass {
 public:
  float operator()(float in, float cutoff) {
    // The share of the gap to the input that one sample closes: 900 Hz gives 1 - exp(-0.256),
    // about 0.23. The floor of 1 Hz keeps it above zero. Output depends on earlier samples, so
    // each signal needs its own filter, fed in order.
    const float a = 1.0f - std::exp(-kTwoPi * std::max(cutoff, 1.0f) / kRate);
    state_ += a * (in - state_);
    return state_;
  }

 private:
  float state_ = 0.0f;
};

// Rounds down to whole samples: 0.015 s is 330.75 and gives 330.
int Frames(float seconds) { return static_cast<int>(seconds * kRate); }
float At(int i) { return static_cast<float>(i) / kRate; }

// Rises in `attack` seconds, then falls away exponentially with the time constant `decay`.
float Envelope(float t, float attack, float decay) {
  // An attack of 0 skips the division and starts at full level. With an attack of 0.002 and a
  // decay of 0.05, the level is 1 at 0.002 s and 0.37 at 0.052 s. The decay must be above zero.
  const float rise = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
  return rise * std::exp(-std::max(0.0f, t - attack) / decay);
}

float Square(float phase) { return std::sin(phase) >= 0.0f ? 1.0f : -1.0f; }
// Subtracting the nearest whole cycle leaves -0.5 to 0.5, which is doubled: a quarter cycle gives
// 0.5, and at half a cycle the wave drops to -1.
float Saw(float phase) { return 2.0f * (phase / kTwoPi - std::floor(phase / kTwoPi + 0.5f)); }

// Scales a sound so that its loudest sample is `peak`, and fades its last milliseconds so that
// it never ends on a step.
std::vector<float> Finish(std::vector<float> samples, float peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  // Silence, or an empty buffer, gets a scale of 0 and avoids a division by zero.
  const float scale = loudest > 0.0f ? peak / loudest : 0.0f;
  // 22050 / 200 is 110 samples, about 5 ms, or the whole sound if it is shorter.
  const size_t tail = std::min(samples.size(), static_cast<size_t>(kRate / 200));
  for (size_t i = 0; i < samples.size(); ++i) {
    // Counts down to 1 on the last sample, which keeps 1/110 of its level. The peak is measured
    // before the fade, so a sound that is loudest in its tail ends up below `peak`.
    const size_t fromEnd = samples.size() - i;
    const float fade = fromEnd < tail ? static_cast<float>(fromEnd) / static_cast<float>(tail) : 1.0f;
    samples[i] *= scale * fade;
  }
  return samples;
}

struct Note {
  float frequency;  // 0 is a rest
  float seconds;
};

// Notes one after another, each with a short attack and a fade; `bright` adds the odd
// harmonics of a square wave to the sine.
std::vector<float> Melody(std::initializer_list<Note> notes, float bright = 0.3f) {
  std::vector<float> samples;
  for (const Note& note : notes) {
    const int count = Frames(note.seconds);
    for (int i = 0; i < count; ++i) {
      const float t = At(i);
      // The phase restarts for each note while the envelope is at 0, so a note begins from
      // silence. A note of 0.12 s has fallen to exp(-2.8), about 6 percent, by its end.
      const float phase = kTwoPi * note.frequency * t;
      const float tone = note.frequency > 0 ? std::sin(phase) + bright * (std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5) : 0.0f;
      samples.push_back(Envelope(t, 0.008f, note.seconds / 3.0f) * tone);
    }
  }
  return samples;
}

// A burst of filtered noise with a low thump under it: shots, impacts, blasts, stomps.
struct Blast {
  float seconds = 0.2f;
  float attack = 0.002f;
  float decay = 0.05f;       // of the noise
  float cutoffStart = 6000;  // the noise's low-pass, gliding down
  // Both cut-offs must be above zero, as MakeBlast takes their ratio and raises it to a power.
  float cutoffEnd = 800;
  float thump = 0.0f;        // share of the low tone
  float thumpFrom = 120.0f;  // its pitch, falling to thumpTo
  float thumpTo = 50.0f;
  float thumpDecay = 0.08f;
  uint32_t seed = 1;
};

std::vector<float> MakeBlast(const Blast& b) {
  Noise noise(b.seed);
  LowPass filter;
  std::vector<float> samples(static_cast<size_t>(Frames(b.seconds)));
  float phase = 0.0f;
  for (size_t i = 0; i < samples.size(); ++i) {
    const float t = At(static_cast<int>(i));
    const float along = t / b.seconds;
    // Glides by equal ratios, not equal steps: from 6000 to 800 it passes 2191 halfway, where a
    // straight line would be at 3400.
    const float cutoff = b.cutoffStart * std::pow(b.cutoffEnd / b.cutoffStart, along);
    const float hiss = filter(noise.Next(), cutoff) * Envelope(t, b.attack, b.decay);
    // The pitch moves, so the phase is summed sample by sample; multiplying the moving pitch by t
    // would make it fall twice as far.
    phase += kTwoPi * (b.thumpFrom + (b.thumpTo - b.thumpFrom) * along) / kRate;
    const float low = std::sin(phase) * Envelope(t, 0.004f, b.thumpDecay);
    // A thump of 0 leaves only hiss and 1 only the low tone. The factor 3 makes up for what the
    // low-pass takes out of the noise.
    samples[i] = hiss * (1.0f - b.thump) * 3.0f + low * b.thump;
  }
  return samples;
}

using Made = std::shared_ptr<rg::AudioClip>;

// Made on first use and kept: every scene that plays a sound shares one copy of it.
Made Once(const std::string& name, const std::function<std::vector<float>()>& make) {
  static std::map<std::string, Made> made;
  // The name is the whole key: a known one returns the stored clip without running `make`.
  // Different sounds must not share a name, and whatever varies a sound must be part of it.
  if (auto it = made.find(name); it != made.end()) return it->second;
  Made clip = rg::AudioClip::Create(name, kRate, 1, make());
  made[name] = clip;
  return clip;
}

void MixInto(std::vector<float>& into, const std::vector<float>& part, size_t at, float gain) {
  // `at` counts samples. The buffer grows with silence when a part runs past its end and is never
  // shortened here.
  if (into.size() < at + part.size()) into.resize(at + part.size(), 0.0f);
  for (size_t i = 0; i < part.size(); ++i) into[at + i] += part[i] * gain;
}

}  // namespace

// ---------------------------------------------------------------- stings and interface

Made LevelCompleteJingle() {
  return Once("LevelComplete", [] {
    std::vector<float> s = Melody({{523.3f, 0.12f}, {659.3f, 0.12f}, {784.0f, 0.12f}, {1046.5f, 0.6f}}, 0.5f);
    // A major chord rings under the last note.
    MixInto(s, Melody({{523.3f, 0.6f}}, 0.2f), static_cast<size_t>(Frames(0.36f)), 0.5f);
    // 0.36 s is the three notes of 0.12 s before the last, and 0.6 s is the last note's length;
    // they change together.
    MixInto(s, Melody({{659.3f, 0.6f}}, 0.2f), static_cast<size_t>(Frames(0.36f)), 0.4f);
    return Finish(std::move(s), 0.6f);
  });
}

Made LevelFailedJingle() {
  return Once("LevelFailed", [] {
    std::vector<float> s = Melody({{392.0f, 0.25f}, {370.0f, 0.25f}, {349.2f, 0.25f}, {261.6f, 0.8f}}, 0.8f);
    // Enters at 0.75 s, with the fourth note, and lasts as long. Fields left out of the braces
    // keep Blast's defaults.
    MixInto(s, MakeBlast({.seconds = 0.8f, .decay = 0.25f, .cutoffStart = 400, .cutoffEnd = 100, .thump = 0.8f,
                          .thumpFrom = 70, .thumpTo = 40, .thumpDecay = 0.3f, .seed = 11}),
            static_cast<size_t>(Frames(0.75f)), 0.4f);
    return Finish(std::move(s), 0.6f);
  });
}

Made CountdownTick() {
  return Once("CountdownTick", [] {
    std::vector<float> s = Melody({{1200.0f, 0.06f}}, 0.0f);
    s.resize(static_cast<size_t>(kRate), 0.0f);  // one a second while it loops
    return Finish(std::move(s), 0.35f);
  });
}

Made CountdownWarning() {
  return Once("CountdownWarning", [] {
    std::vector<float> s;
    for (int i = 0; i < 2; ++i) {
      std::vector<float> beep = Melody({{1760.0f, 0.09f}}, 1.0f);
      // Beeps of 0.09 s start at 0 and 0.14 s, which leaves a gap of 0.05 s.
      MixInto(s, beep, static_cast<size_t>(Frames(0.14f * static_cast<float>(i))), 1.0f);
    }
    s.resize(static_cast<size_t>(kRate), 0.0f);
    return Finish(std::move(s), 0.45f);
  });
}

Made ButtonClick() {
  return Once("ButtonClick", [] {
    std::vector<float> s = MakeBlast({.seconds = 0.03f, .attack = 0.0005f, .decay = 0.006f, .cutoffStart = 9000,
                                      .cutoffEnd = 3000, .seed = 5});
    MixInto(s, Melody({{1320.0f, 0.03f}}, 0.0f), 0, 0.3f);
    return Finish(std::move(s), 0.3f);
  });
}

Made TypeTick() {
  return Once("TypeTick", [] {
    // Only 330 samples long, so the fade in Finish covers its last third.
    return Finish(MakeBlast({.seconds = 0.015f, .attack = 0.0005f, .decay = 0.004f, .cutoffStart = 8000,
                             .cutoffEnd = 5000, .seed = 6}),
                  0.12f);
  });
}

Made CoinPickup() {
  return Once("CoinPickup", [] { return Finish(Melody({{987.8f, 0.07f}, {1318.5f, 0.25f}}, 0.6f), 0.45f); });
}

Made LowHealthAlarm() {
  return Once("LowHealthAlarm", [] {
    std::vector<float> s;
    for (int i = 0; i < Frames(0.5f); ++i) {
      const float t = At(i);
      // Because the falling pitch is multiplied by t, the heard pitch falls at twice the written
      // rate: 660 - 440t, from 660 Hz to 440 Hz over the half second.
      s.push_back(Square(kTwoPi * (660.0f - 220.0f * t) * t) * Envelope(t, 0.01f, 0.12f) * 0.5f);
    }
    s.resize(static_cast<size_t>(Frames(1.0f)), 0.0f);  // once a second while it loops
    return Finish(std::move(s), 0.3f);
  });
}

// ---------------------------------------------------------------- machines and weapons

Made StompThud() {
  return Once("StompThud", [] {
    std::vector<float> s = MakeBlast({.seconds = 0.9f, .attack = 0.003f, .decay = 0.18f, .cutoffStart = 1800,
                                      .cutoffEnd = 120, .thump = 0.7f, .thumpFrom = 70, .thumpTo = 32,
                                      .thumpDecay = 0.25f, .seed = 21});
    return Finish(std::move(s), 0.95f);
  });
}

Made FootStep(int side, float weight) {
  weight = std::clamp(weight, 0.0f, 1.0f);
  // Rounds to one of five bands, 0 to 4: a weight of 0.5 gives 2.5, cut to 2, and 0.7 gives 3.3,
  // cut to 3.
  const int band = static_cast<int>(weight * 4.0f + 0.5f);  // a few weights, each made once
  const std::string name = std::string(side == 0 ? "LeftFootStep" : "RightFootStep") + std::to_string(band);
  // Captures the band and not the weight; otherwise the first weight asked for would shape the
  // clip for its whole band.
  return Once(name, [side, band] {
    const float w = static_cast<float>(band) / 4.0f;
    const float pitch = side == 0 ? 1.0f : 0.94f;  // the two feet never sound quite alike
    std::vector<float> s = MakeBlast({.seconds = 0.12f + 0.2f * w, .attack = 0.002f, .decay = 0.02f + 0.05f * w,
                                      .cutoffStart = 2600.0f - 1600.0f * w, .cutoffEnd = 300.0f - 150.0f * w,
                                      .thump = 0.4f + 0.4f * w, .thumpFrom = (140.0f - 70.0f * w) * pitch,
                                      .thumpTo = (80.0f - 40.0f * w) * pitch, .thumpDecay = 0.03f + 0.07f * w,
                                      .seed = static_cast<uint32_t>(31 + side)});
    return Finish(std::move(s), 0.3f + 0.35f * w);
  });
}

Made Gunshot() {
  return Once("Gunshot", [] {
    return Finish(MakeBlast({.seconds = 0.22f, .attack = 0.001f, .decay = 0.035f, .cutoffStart = 9000,
                             .cutoffEnd = 700, .thump = 0.35f, .thumpFrom = 180, .thumpTo = 60, .thumpDecay = 0.04f,
                             .seed = 41}),
                  0.8f);
  });
}

Made CannonShot() {
  return Once("CannonShot", [] {
    return Finish(MakeBlast({.seconds = 0.5f, .attack = 0.001f, .decay = 0.08f, .cutoffStart = 5000,
                             .cutoffEnd = 250, .thump = 0.55f, .thumpFrom = 110, .thumpTo = 40, .thumpDecay = 0.1f,
                             .seed = 42}),
                  0.9f);
  });
}

Made BulletImpact() {
  return Once("BulletImpact", [] {
    std::vector<float> s = MakeBlast({.seconds = 0.12f, .attack = 0.0005f, .decay = 0.015f, .cutoffStart = 10000,
                                      .cutoffEnd = 2500, .seed = 43});
    // A ricochet's ring on metal.
    for (int i = 0; i < static_cast<int>(s.size()); ++i) {
      const float t = At(i);
      // The heard pitch climbs from 2400 Hz to about 2616 Hz at 0.12 s, though the decay of 0.03 s
      // has almost silenced it by then.
      s[static_cast<size_t>(i)] += 0.25f * std::sin(kTwoPi * (2400.0f + 900.0f * t) * t) * Envelope(t, 0.001f, 0.03f);
    }
    return Finish(std::move(s), 0.55f);
  });
}

Made Explosion() {
  return Once("Explosion", [] {
    std::vector<float> s = MakeBlast({.seconds = 2.2f, .attack = 0.004f, .decay = 0.45f, .cutoffStart = 4000,
                                      .cutoffEnd = 90, .thump = 0.55f, .thumpFrom = 60, .thumpTo = 25,
                                      .thumpDecay = 0.5f, .seed = 51});
    // Crackle: a few late, short pops of debris.
    Noise when(52);
    for (int pop = 0; pop < 9; ++pop) {
      // Maps Next to 0..1, which places each pop between 0.25 and 1.45 s, so even the last ends
      // inside the 2.2 s. Each pop gets its own seed, or all would be the same click.
      const float at = 0.25f + 1.2f * (when.Next() * 0.5f + 0.5f);
      MixInto(s, MakeBlast({.seconds = 0.05f, .attack = 0.0005f, .decay = 0.01f, .cutoffStart = 7000,
                            .cutoffEnd = 2000, .seed = static_cast<uint32_t>(60 + pop)}),
              static_cast<size_t>(Frames(at)), 0.25f);
    }
    return Finish(std::move(s), 1.0f);
  });
}

Made MissileLaunch() {
  return Once("MissileLaunch", [] {
    Noise noise(71);
    LowPass filter;
    std::vector<float> s(static_cast<size_t>(Frames(1.2f)));
    for (size_t i = 0; i < s.size(); ++i) {
      const float t = At(static_cast<int>(i));
      // A hiss whose brightness rises as the motor catches, then dies away.
      const float cutoff = 600.0f + 5000.0f * std::min(1.0f, t / 0.3f);
      // The cut-off climbs from 600 to 5600 Hz in 0.3 s and then holds, so the dying away comes
      // from the envelope.
      s[i] = filter(noise.Next(), cutoff) * Envelope(t, 0.05f, 0.45f);
    }
    MixInto(s, MakeBlast({.seconds = 0.3f, .decay = 0.05f, .cutoffStart = 3000, .cutoffEnd = 400, .thump = 0.6f,
                          .thumpFrom = 90, .thumpTo = 50, .seed = 72}),
            0, 0.6f);
    return Finish(std::move(s), 0.8f);
  });
}

Made ServoWhirr() {
  return Once("ServoWhirr", [] {
    Noise noise(81);
    LowPass filter;
    std::vector<float> s(static_cast<size_t>(Frames(2.0f)));
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
      const float t = At(static_cast<int>(i));
      // Motors spin up, hold, and settle as the parts lock; a faint grind of gears under them.
      const float pitch = 180.0f + 420.0f * std::sin(std::min(1.0f, t / 1.6f) * 3.14159f * 0.5f) -
                          160.0f * std::max(0.0f, t - 1.6f) / 0.4f + 8.0f * std::sin(kTwoPi * 7.0f * t);
      // The pitch rises from 180 Hz to 600 at 1.6 s and drops to 440 at 2 s, wavering by 8 Hz
      // seven times a second.
      phase += kTwoPi * pitch / kRate;
      // The square runs an octave below the saw. The phase must not be wrapped to one cycle, as
      // half of it would then never reach the square's lower half.
      const float body = Saw(phase) * 0.5f + Square(phase * 0.5f) * 0.2f;
      const float grind = filter(noise.Next(), 1500.0f) * 1.5f;
      // Up in 0.08 s and down over the last 0.15 s, reaching 0 where the buffer ends.
      const float level = std::min(1.0f, t / 0.08f) * std::min(1.0f, (2.0f - t) / 0.15f);
      s[i] = (body + grind) * level;
    }
    // The clunk of the last part locking into place.
    MixInto(s, MakeBlast({.seconds = 0.2f, .decay = 0.03f, .cutoffStart = 3000, .cutoffEnd = 400, .thump = 0.6f,
                          .thumpFrom = 150, .thumpTo = 70, .seed = 82}),
            static_cast<size_t>(Frames(1.75f)), 0.8f);
    return Finish(std::move(s), 0.6f);
  });
}

Made CarEngine() {
  return Once("CarEngine", [] {
    // Whole cycles of a 55 Hz firing rhythm, so that the loop joins without a seam.
    constexpr float kFiring = 55.0f;
    // 22050 / 55 is 400.9, rounded to 401 samples a cycle; 22 cycles make 8822 samples, 0.4 s. The
    // pitch is then set to 22050 / 401, 54.99 Hz, to match the rounded cycle.
    const int frames = static_cast<int>(std::round(kRate / kFiring)) * 22;
    const float f = static_cast<float>(kRate) / std::round(kRate / kFiring);
    Noise noise(91);
    LowPass filter;
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      const float phase = kTwoPi * f * At(i);
      const float pulse = std::pow(0.5f + 0.5f * std::sin(phase), 4.0f);  // each cylinder's bang
      s[static_cast<size_t>(i)] = pulse + 0.3f * Saw(phase * 2.0f) + 0.15f * filter(noise.Next(), 900.0f);
    }
    float mean = 0.0f;
    for (float v : s) mean += v;
    mean /= static_cast<float>(s.size());
    // The pulse is never negative and averages about 0.27; without this the wave would sit off
    // centre.
    for (float& v : s) v -= mean;
    std::vector<float> out = s;  // no end fade: it loops
    float loudest = 0.0f;
    for (float v : out) loudest = std::max(loudest, std::abs(v));
    for (float& v : out) v *= 0.5f / loudest;
    return out;
  });
}

Made TyreSkid() {
  return Once("TyreSkid", [] {
    Noise noise(101);
    // Each filter keeps its own state. Both take the same noise, and low minus high leaves roughly
    // what lies between 900 and 3200 Hz.
    LowPass low, high;
    std::vector<float> s(static_cast<size_t>(Frames(1.0f)));
    for (size_t i = 0; i < s.size(); ++i) {
      const float t = At(static_cast<int>(i));
      const float n = noise.Next();
      // A band of noise around a squeal that wavers.
      const float band = low(n, 3200.0f) - high(n, 900.0f);
      // At 1 s the squeal has made 1100 whole cycles, so it is back at zero where the loop joins.
      s[i] = band * 2.0f + 0.2f * std::sin(kTwoPi * (1100.0f + 60.0f * std::sin(kTwoPi * 3.0f * t)) * t);
    }
    float loudest = 0.0f;
    for (float v : s) loudest = std::max(loudest, std::abs(v));
    for (float& v : s) v *= 0.4f / loudest;
    return s;
  });
}

// ---------------------------------------------------------------- music

Made MusicLoop(int variant) {
  // Keeps the index inside kNames and kRoots: -1 plays as 0, and 5 as 2.
  variant = std::clamp(variant, 0, 2);
  static const char* kNames[3] = {"MusicLoopA", "MusicLoopB", "MenuMusic"};
  return Once(kNames[variant], [variant] {
    // Four bars in A minor. The fights have a bass line, a kick and a hi-hat; the menus a slow
    // pad of the same chords.
    static const float kRoots[3][4] = {{110.0f, 87.3f, 98.0f, 82.4f}, {110.0f, 130.8f, 98.0f, 110.0f},
                                       {220.0f, 174.6f, 261.6f, 196.0f}};
    const float* roots = kRoots[variant];
    const bool calm = variant == 2;
    const float beat = calm ? 0.75f : 0.25f;
    // Sixteen beats: 12 s for the menus, 4 s for the fights.
    std::vector<float> s(static_cast<size_t>(Frames(beat * 16.0f)), 0.0f);
    for (int bar = 0; bar < 4; ++bar) {
      const size_t barStart = static_cast<size_t>(Frames(beat * 4.0f * static_cast<float>(bar)));
      if (calm) {
        // Root, minor third and fifth: 220, 264 and 330 Hz in the first bar.
        for (float ratio : {1.0f, 1.2f, 1.5f})
          MixInto(s, Melody({{roots[bar] * ratio, beat * 4.0f}}, 0.1f), barStart, 0.25f);
        continue;
      }
      for (int step = 0; step < 4; ++step) {
        const size_t at = barStart + static_cast<size_t>(Frames(beat * static_cast<float>(step)));
        // Odd steps play the fifth above, 165 Hz over a root of 110; the second half of each step
        // jumps up an octave.
        const float f = roots[bar] * (step % 2 ? 1.5f : 1.0f);
        MixInto(s, Melody({{f, beat * 0.5f}, {f * 2.0f, beat * 0.5f}}, 0.5f), at, 0.35f);
        // The kick falls on the first and third beats, the hi-hat half a beat after each step.
        if (step % 2 == 0)
          MixInto(s, MakeBlast({.seconds = 0.2f, .decay = 0.02f, .cutoffStart = 800, .cutoffEnd = 100, .thump = 0.9f,
                                .thumpFrom = 130, .thumpTo = 45, .thumpDecay = 0.06f, .seed = 111}),
                  at, 0.5f);
        MixInto(s, MakeBlast({.seconds = 0.05f, .attack = 0.0005f, .decay = 0.008f, .cutoffStart = 11000,
                              .cutoffEnd = 8000, .seed = static_cast<uint32_t>(120 + step)}),
                at + static_cast<size_t>(Frames(beat * 0.5f)), 0.12f);
      }
    }
    s.resize(static_cast<size_t>(Frames(beat * 16.0f)));  // exactly four bars, so that it loops in time
    float loudest = 0.0f;
    for (float v : s) loudest = std::max(loudest, std::abs(v));
    for (float& v : s) v *= 0.5f / loudest;
    return s;
  });
}

}  // namespace art
