/*
 * Checks how WAV bytes become clips and how sources turn clips into voices. The first part
 * assembles small WAV files byte by byte and decodes them, or loads them through the resource
 * folder. The second part plays clips on a silent backend, which keeps a record of each sound
 * started and a count of those still sounding, while the audio system holds the voices and
 * enforces their limit. Simulated frames move the sounds along, and the last tests compare volume
 * and pan for sources and points placed around a listener.
 */
#include "platform/audio/audio.h"
#include "platform/core/transform.h"
#include "platform/io/files.h"
#include "platform/io/resources.h"
#include "platform/render/camera.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace rg;

namespace {

// ---------------------------------------------------------------- WAV files

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  // WAV numbers are little-endian, so the low byte goes first; the casts drop higher bits.
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, which keeps the whole number little-endian: 22050 is 0x5622 and is written as 22
// 56 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Copies exactly four characters and no terminator, so a shorter name needs padding, as in "fmt "
// with its trailing space.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Describes one file to build. The defaults give a valid header for mono 16-bit PCM (format 1), so
// a test changes just the field it is about.
struct WavLayout {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  std::vector<uint8_t> data;
  bool withFormat = true;
  bool withData = true;
  std::vector<uint8_t> chunkBefore;  // an extra chunk ahead of the format
};

// Writes the chunks in the order LIST, format, data, leaving out those the layout switches off.
// The fields are written as given, without checks, which is how the tests obtain files with
// impossible values.
std::vector<uint8_t> MakeWav(const WavLayout& layout) {
  std::vector<uint8_t> out;
  // 64 covers the fixed parts: 12 bytes of RIFF header, 24 for the format chunk, 8 for each of the
  // other two chunk headers and one pad byte make 53.
  out.reserve(64 + layout.data.size() + layout.chunkBefore.size());
  PutTag(out, "RIFF");
  Put32(out, 0);  // many writers leave the RIFF size wrong; the reader does not need it
  PutTag(out, "WAVE");
  if (!layout.chunkBefore.empty()) {
    PutTag(out, "LIST");
    Put32(out, static_cast<uint32_t>(layout.chunkBefore.size()));
    out.insert(out.end(), layout.chunkBefore.begin(), layout.chunkBefore.end());
    // RIFF chunks start at even offsets. The pad byte is not part of the stated size: a chunk of 3
    // bytes says 3 and occupies 4, and a reader that skips 3 would miss the format chunk.
    if (layout.chunkBefore.size() % 2) out.push_back(0);
  }
  if (layout.withFormat) {
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, layout.format);
    Put16(out, layout.channels);
    Put32(out, layout.rate);
    // Bytes per second, then bytes per frame on the next line: 22050 * 1 * 16 / 8 = 44100, and 1 *
    // 16 / 8 = 2.
    Put32(out, layout.rate * layout.channels * layout.bits / 8);
    Put16(out, static_cast<uint16_t>(layout.channels * layout.bits / 8));
    Put16(out, layout.bits);
  }
  if (layout.withData) {
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(layout.data.size()));
    out.insert(out.end(), layout.data.begin(), layout.data.end());
  }
  return out;
}

TEST(WavFiles, PcmOf8And16BitsIsReadIntoSamples) {
  // 16 bits: 0, half up, full down; in a file with an odd-sized chunk ahead of the format.
  WavLayout mono16;
  // Little-endian pairs: 0x4000 is 16384, and 16384 / 32768 = 0.5; 0x8000 is -32768 as a signed
  // number, which gives -1.
  mono16.data = {0x00, 0x00, 0x00, 0x40, 0x00, 0x80};
  mono16.chunkBefore = {'a', 'b', 'c'};
  auto clip = AudioClip::DecodeWav("beep", MakeWav(mono16));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->samples(), 3);
  EXPECT_EQ(clip->data(), (std::vector<float>{0.0f, 0.5f, -1.0f}));

  WavLayout stereo8;
  stereo8.channels = 2;
  stereo8.bits = 8;
  stereo8.rate = 8000;
  // Samples of 8 bits are unsigned with silence at 128, so 255 becomes (255 - 128) / 128 and 0
  // becomes -1. Five bytes hold two whole stereo frames; the last byte is dropped.
  stereo8.data = {128, 255, 0, 128, 64};  // two frames and a torn third
  clip = AudioClip::DecodeWav("step", MakeWav(stereo8));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 2);
  EXPECT_FLOAT_EQ(clip->data()[1], 127.0f / 128.0f);
  EXPECT_FLOAT_EQ(clip->data()[2], -1.0f);
  // The length counts frames and not single values, so the four values of two stereo frames last 2
  // / 8000 s.
  EXPECT_FLOAT_EQ(clip->length(), 2.0f / 8000.0f);
}

TEST(WavFiles, AnythingElseIsRefusedWithAClearReason) {
  // Starts from a valid layout and applies a single change, so the refusal can be put down to that
  // change.
  const auto with = [](auto change) {
    WavLayout layout;
    layout.data = {0, 0, 0, 0};
    change(layout);
    return MakeWav(layout);
  };
  std::vector<uint8_t> truncatedFormat = with([](WavLayout&) {});
  // 12 bytes of RIFF header, 8 of chunk header and 10 of the 16 bytes that the chunk claims to
  // have.
  truncatedFormat.resize(12 + 8 + 10);  // the format chunk is cut short
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a WAV file"},
      {"another format", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "not a WAV file"},
      {"float samples", with([](WavLayout& s) { s.format = 3; s.bits = 32; }), "not uncompressed PCM"},
      {"24-bit samples", with([](WavLayout& s) { s.bits = 24; }), "24-bit samples"},
      {"no channels", with([](WavLayout& s) { s.channels = 0; }), "out of range"},
      {"no format chunk", with([](WavLayout& s) { s.withFormat = false; }), "no format chunk"},
      {"no data chunk", with([](WavLayout& s) { s.withData = false; }), "no data chunk"},
      {"truncated format chunk", truncatedFormat, "format chunk"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::DecodeWav("bad", c.file, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WavFiles, ResourcesLoadOnceAndMissingOrDamagedOnesWarn) {
  testing_support::TestWorld world;
  // The resource root is shared by the whole process, so it is remembered here and put back at the
  // end for the tests that follow.
  const std::string previousRoot = Resources::Root();
  const std::string root = testing_support::MakeTempDir("rg-sounds");
  Resources::SetRoot(root);
  WavLayout layout;
  layout.data = {0, 0, 0, 0};
  const auto wav = MakeWav(layout);
  ASSERT_TRUE(WriteFileAtomic(root + "/Stomp.wav", std::string(wav.begin(), wav.end())));
  ASSERT_TRUE(WriteFileAtomic(root + "/Broken.wav", "RIFF"));
  const auto stomp = AudioClip::Load("Stomp");
  ASSERT_TRUE(stomp);
  // Equal pointers show that the second call returns the clip already loaded instead of decoding
  // the file again.
  EXPECT_EQ(AudioClip::Load("Stomp.wav"), AudioClip::Load("Stomp.wav"));
  EXPECT_FALSE(AudioClip::Load("Missing"));
  EXPECT_FALSE(AudioClip::Load("Broken"));
  // One warning for the absent file and one for the file that holds nothing but its first tag.
  EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 2);
  // Three values cannot be shared out evenly between two channels.
  EXPECT_FALSE(AudioClip::Create("odd", 22050, 2, {0.0f, 0.1f, 0.2f}));
  EXPECT_FALSE(AudioClip::Create("silly rate", 5, 1, {0.0f}));
  EXPECT_TRUE(AudioClip::Create("tone", 22050, 1, std::vector<float>(2205, 0.25f)));
  Resources::SetRoot(previousRoot);
  testing_support::RemoveTree(root);
}

// ---------------------------------------------------------------- sources

class AudioTest : public ::testing::Test {
 protected:
  // The pause flag is static and outlives a test, so it is cleared on both sides: a pause left
  // behind would hold the sounds of the next test.
  AudioTest() { AudioListener::SetPaused(false); }
  ~AudioTest() override { AudioListener::SetPaused(false); }

  AudioSource* Source(const char* name) {
    GameObject* object = world.engine().CreateObject(name);
    return object->AddComponent<AudioSource>();
  }
  // At 1000 samples a second on one channel the sample count is the length in milliseconds: 0.25 s
  // makes 250 values.
  static std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
    return AudioClip::Create(name, 1000, 1, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
  }

  // The order of these members matters: the two references are initialised from the world, which
  // must exist first. A frame lasts 0.1 s.
  testing_support::TestWorld world{0.1f};
  AudioSystem& audio = world.engine().System<AudioSystem>();
  SilentAudioBackend& silent = *audio.silentBackend();
};

TEST_F(AudioTest, OneShotsOverlapAndEndAfterTheirLengthInRealTime) {
  AudioSource* fx = Source("FX_AudioSource");
  const auto stomp = Clip("stomp", 0.25f);
  fx->PlayOneShot(stomp);
  fx->PlayOneShot(stomp, 0.5f);
  world.Frame();
  fx->PlayOneShot(stomp);
  EXPECT_EQ(audio.voiceCount(), 3);
  EXPECT_EQ(silent.Count("stomp"), 3);
  EXPECT_FLOAT_EQ(silent.played()[1].volume, 0.5f);
  EXPECT_TRUE(silent.played()[0].oneShot);
  EXPECT_EQ(silent.played()[0].source, "/FX_AudioSource");
  // Time scale 0 does not stop sounds: they run on real time.
  Time::SetTimeScale(0.0f);
  // The third sound started one frame later, so it is 0.2 s old and still within its 0.25 s.
  world.Frames(2);  // the first two are 0.3 s old now
  EXPECT_EQ(audio.voiceCount(), 1);
  EXPECT_TRUE(fx->isPlaying());
  world.Frame();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(silent.sounding(), 0);
}

TEST_F(AudioTest, PlayReplacesTheSourcesOwnSoundAndStopEndsEverything) {
  AudioSource* robot = Source("Robot");
  robot->clip = Clip("engine", 10.0f);
  robot->Play();
  // A source has one voice of its own, and playing again restarts it. The record still counts both
  // starts, which is why "engine" is counted twice below while one voice exists.
  robot->Play();
  EXPECT_EQ(audio.voiceCount(), 1);
  // A one-shot gets a separate voice and leaves the source's own sound running; Stop then ends the
  // two together.
  robot->PlayOneShot(Clip("step", 1.0f));
  EXPECT_EQ(audio.voiceCount(), 2);
  robot->Stop();
  EXPECT_FALSE(robot->isPlaying());
  EXPECT_EQ(silent.sounding(), 0);
  EXPECT_EQ(silent.Count("engine"), 2);
}

TEST_F(AudioTest, LoopsPlayWhileActiveAndStopWhenHiddenOrDestroyed) {
  AudioSource* music = nullptr;
  {
    // The scope holds back waking until it closes, and by then the clip and the loop flag are set
    // for the sound that starts by itself.
    Engine::BuildScope scope(world.engine());
    music = Source("BGMusicLoop");
    music->clip = Clip("music", 0.1f);
    music->loop = true;
  }
  EXPECT_TRUE(music->isPlaying());  // plays on awake once the scene is built
  EXPECT_TRUE(silent.played()[0].loop);
  // 2 s pass, twenty times the clip's length, so just a loop can still be playing.
  world.Frames(20);
  EXPECT_TRUE(music->isPlaying());
  music->gameObject().SetActive(false);
  EXPECT_FALSE(music->isPlaying());
  // Showing the source again starts the sound anew, which makes the second entry counted below.
  music->gameObject().SetActive(true);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(silent.Count("music"), 2);
  world.engine().DestroyImmediate(&music->gameObject());
  EXPECT_EQ(silent.sounding(), 0);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioTest, AHiddenSourcePlaysNothingAndSaysSo) {
  AudioSource* source = Source("Hidden");
  source->gameObject().SetActive(false);
  source->PlayOneShot(Clip("beep", 1.0f));
  source->PlayOneShot(nullptr);
  EXPECT_EQ(audio.voiceCount(), 0);
  // One warning for the hidden source and one for the null clip.
  EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 2);
}

TEST_F(AudioTest, APausedListenerHoldsEverySoundWhereItIs) {
  AudioSource* fx = Source("FX");
  AudioListener::SetPaused(true);
  fx->PlayOneShot(Clip("letter", 0.15f));
  // A full second goes by for a sound of 0.15 s, yet none of it is used up while the listener is
  // paused. After the pause two frames, 0.2 s, are enough to finish it.
  world.Frames(10);
  EXPECT_TRUE(silent.paused());
  EXPECT_TRUE(silent.played()[0].listenerPaused);
  EXPECT_TRUE(fx->isPlaying());
  AudioListener::SetPaused(false);
  world.Frames(2);
  EXPECT_FALSE(silent.paused());
  EXPECT_FALSE(fx->isPlaying());
}

TEST_F(AudioTest, MoreImportantSoundsTakeThePlaceOfLessImportantOnes) {
  // With two voices allowed, each later sound has to displace another or be dropped. A lower
  // priority number means more important.
  audio.maxVoices = 2;
  AudioSource* background = Source("Background");
  background->priority = 200;
  AudioSource* outcome = Source("Outcome");
  outcome->priority = 10;
  AudioSource* chatter = Source("Chatter");
  chatter->priority = 250;
  const auto clip = Clip("sound", 5.0f);
  background->PlayOneShot(clip);
  background->PlayOneShot(clip);
  // 10 beats 200, so one of the two background sounds gives way and the source still plays through
  // the other.
  outcome->PlayOneShot(clip);  // takes the place of the older background sound
  EXPECT_EQ(audio.voiceCount(), 2);
  EXPECT_TRUE(outcome->isPlaying());
  EXPECT_TRUE(background->isPlaying());
  chatter->PlayOneShot(clip);  // less important than both: not played
  EXPECT_FALSE(chatter->isPlaying());
  outcome->PlayOneShot(clip);  // replaces the last background sound
  EXPECT_FALSE(background->isPlaying());
  EXPECT_EQ(silent.sounding(), 2);
}

// ---------------------------------------------------------------- sources in the world

TEST_F(AudioTest, ASourceBehindAndToTheLeftIsQuieterAndOnTheLeft) {
  audio.SetListener({0.0f, 0.0f, 0.0f}, QuatIdentity());  // looking along +z, +x on the right
  struct Case {
    const char* name;
    Vec3 at;
  };
  const Case cases[] = {{"Ahead", {0.0f, 0.0f, 2.0f}},
                        {"BehindLeft", {-6.0f, 0.0f, -6.0f}},
                        {"Right", {8.0f, 0.0f, 0.0f}},
                        {"FarAway", {0.0f, 0.0f, 500.0f}}};
  const auto shot = Clip("shot", 0.5f);
  for (const Case& c : cases) {
    AudioSource* source = Source(c.name);
    source->spatialBlend = 1.0f;
    source->transform().SetPosition(c.at);
    source->PlayOneShot(shot);
  }
  // The record keeps the order of starting, so index i belongs to case i. Volume and pan are those
  // at the moment each sound began.
  const std::vector<PlayedSound>& played = silent.played();
  ASSERT_EQ(played.size(), 4u);
  EXPECT_FLOAT_EQ(played[0].volume, 1.0f) << "within its nearest distance: full volume";
  EXPECT_NEAR(played[0].pan, 0.0f, 1e-5f);
  EXPECT_LT(played[1].volume, 0.3f) << "farther, and behind";
  EXPECT_GT(played[1].volume, 0.05f);
  EXPECT_LT(played[1].pan, -0.5f) << "on the left";
  EXPECT_GT(played[2].pan, 0.99f) << "on the right";
  EXPECT_GT(played[2].volume, played[1].volume) << "nearer, and not behind";
  EXPECT_EQ(played[3].volume, 0.0f) << "past its farthest distance: silent";

  // The listener follows the main camera: turned round, what was ahead is behind.
  GameObject* camera = world.engine().CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  camera->transform().SetPosition({0.0f, 0.0f, 10.0f});
  camera->transform().SetRotation(Euler(0.0f, 90.0f, 0.0f));  // looking along +x: -z is on its right
  // The record is emptied so that the next sound is found at index 0.
  silent.Clear();
  // Seen from the camera the source lies at (-6, 0, -16): 16 units to the right, 6 behind and
  // about 17 away, against 8.5 before. No frame has run since the camera was placed, so the
  // listener has to follow it without waiting for one.
  world.engine().Find("BehindLeft")->GetComponent<AudioSource>()->PlayOneShot(shot);
  ASSERT_EQ(silent.played().size(), 1u);
  EXPECT_GT(silent.played()[0].pan, 0.5f) << "now on the right";
  EXPECT_LT(silent.played()[0].volume, 0.15f) << "and farther than before";
}

TEST_F(AudioTest, ASoundAtAPointIsHeardAsASourceThereWouldBeAndGoesWhenPlayedOutLeavingNoObject) {
  audio.SetListener({0.0f, 0.0f, 0.0f}, QuatIdentity());
  const auto blast = Clip("blast", 0.25f);
  const struct {
    const char* name;
    Vec3 at;
    float volume;
    int priority;
  } cases[] = {{"Near", {0.5f, 0.0f, 1.0f}, 1.0f, 128},
               {"LeftBehind", {-9.0f, 0.0f, -4.0f}, 0.7f, 160},
               {"RightAhead", {12.0f, 0.0f, 20.0f}, 0.4f, 20},
               {"OutOfReach", {0.0f, 0.0f, 400.0f}, 1.0f, 128}};
  for (const auto& c : cases) {
    // The same sound from a source in the world standing there, as it would be heard.
    AudioSource* there = Source(c.name);
    there->spatialBlend = 1.0f;
    there->volume = c.volume;
    there->priority = c.priority;
    there->transform().SetPosition(c.at);
    there->PlayOneShot(blast);
    // A copy is needed, because the next sound adds an entry that becomes the new back and may
    // move the stored ones.
    const PlayedSound fromSource = silent.played().back();
    // Counted after the comparison source was created, so a change can come from the sound at the
    // point alone.
    const size_t objects = world.engine().ObjectCount();
    AudioSource::PlayClipAtPoint(blast, c.at, c.volume, c.priority);
    EXPECT_EQ(world.engine().ObjectCount(), objects) << c.name << ": no object carries it";
    const PlayedSound atPoint = silent.played().back();
    EXPECT_EQ(atPoint.clip, "blast");
    EXPECT_EQ(atPoint.source, "") << c.name;
    EXPECT_TRUE(atPoint.oneShot);
    EXPECT_EQ(atPoint.priority, c.priority) << c.name;
    EXPECT_FLOAT_EQ(atPoint.volume, fromSource.volume) << c.name;
    EXPECT_FLOAT_EQ(atPoint.pan, fromSource.pan) << c.name;
  }
  // Four cases with two sounds each. Those out of reach have volume 0 but still hold a voice.
  EXPECT_EQ(audio.voiceCount(), 8);
  // Played out in real time, as a source's sounds are, even with the game's time stopped.
  Time::SetTimeScale(0.0f);
  world.Frames(3);
  EXPECT_EQ(audio.voiceCount(), 0);
  EXPECT_EQ(silent.sounding(), 0);
  // Nothing went back to the object pool either, so no carrier object was borrowed and returned.
  EXPECT_EQ(world.engine().PooledCount(), 0u);
  AudioSource::PlayClipAtPoint(nullptr, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioTest, SoundsAtAPointTakeTurnsByPriorityAndGoWithTheirScene) {
  audio.maxVoices = 2;
  const auto blast = Clip("blast", 5.0f);
  AudioSource* music = Source("Music");
  // Priority 0 ranks above each blast that follows, so the music keeps its voice while the blasts
  // compete for the other one.
  music->priority = 0;
  music->clip = Clip("music", 60.0f);
  music->loop = true;
  music->Play();
  AudioSource::PlayClipAtPoint(blast, {1.0f, 0.0f, 0.0f}, 1.0f, 200);
  AudioSource::PlayClipAtPoint(blast, {2.0f, 0.0f, 0.0f}, 1.0f, 250);  // less important: dropped
  EXPECT_EQ(audio.voiceCount(), 2);
  EXPECT_EQ(silent.Count("blast"), 1);
  AudioSource::PlayClipAtPoint(blast, {3.0f, 0.0f, 0.0f}, 1.0f, 10);  // takes the first one's place
  EXPECT_EQ(audio.voiceCount(), 2);
  EXPECT_EQ(silent.Count("blast"), 2);
  EXPECT_TRUE(music->isPlaying());

  // A sound at a point was its scene's; a source that survives the load plays on.
  world.engine().DontDestroyOnLoad(&music->gameObject());
  world.engine().scenes().Register("Next", [](Engine&) {});
  world.engine().scenes().LoadScene("Next");
  EXPECT_EQ(audio.voiceCount(), 1);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(silent.sounding(), 1);
}

TEST_F(AudioTest, TheRecordKeepsTheNamesOfSourcesThatAreGone) {
  GameObject* robot = world.engine().CreateObject("Robot");
  GameObject* gun = world.engine().CreateObject("Gun", &robot->transform());
  // Two siblings share a name, so the recorded path of the second carries an index to tell them
  // apart.
  GameObject* spare = world.engine().CreateObject("Gun", &robot->transform());
  for (GameObject* go : {gun, spare}) go->AddComponent<AudioSource>()->PlayOneShot(Clip("shot", 0.1f));
  // The names are read after the objects are gone, so the record must hold its own copies of the
  // texts.
  world.engine().DestroyImmediate(robot);
  world.Frames(3);
  ASSERT_EQ(silent.played().size(), 2u);
  EXPECT_EQ(silent.played()[0].source, "/Robot/Gun");
  EXPECT_EQ(silent.played()[1].source, "/Robot/Gun[1]");
  EXPECT_EQ(silent.played()[1].clip, "shot");
}

TEST_F(AudioTest, TheRecordNamesClipsAndSourcesRightAfterItsRoomForTextsIsUsedUp) {
  // Room for a few names only, so that the texts spill into more chunks and a bigger index.
  audio.SetBackend(std::make_unique<SilentAudioBackend>(world.engine(), 64));
  // The fixture's own reference names the backend used before the swap, so this test reads from
  // the new one.
  SilentAudioBackend& small = *audio.silentBackend();
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // Some names are longer than a whole chunk.
    names.push_back("Turret" + std::to_string(i) + std::string(static_cast<size_t>(i % 3 == 0 ? 70 : 5), 'x'));
    GameObject* object = world.engine().CreateObject(names.back());
    object->AddComponent<AudioSource>()->PlayOneShot(Clip(("shot" + std::to_string(i % 7)).c_str(), 0.1f));
  }
  world.Frame();
  // A short name that is also the beginning of the first long one. Its path must be stored as a
  // text of its own and not matched to the longer entry.
  Source("Turret0")->PlayOneShot(Clip("shot0", 0.1f));
  ASSERT_EQ(small.played().size(), 41u);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(small.played()[i].source, "/" + names[i]);
    EXPECT_EQ(small.played()[i].clip, "shot" + std::to_string(i % 7));
  }
  EXPECT_EQ(small.played()[40].source, "/Turret0");
  // A name heard before is the same kept copy, not another one.
  EXPECT_EQ(small.played()[40].clip.data(), small.played()[0].clip.data());
  // The clip names repeat every seven sounds; "shot3" belongs to 3, 10, 17, 24, 31 and 38.
  EXPECT_EQ(small.Count("shot3"), 6);
}

TEST_F(AudioTest, AMovingSourceChangesItsVolumeAndPanAsItGoesAndFlatOnesStayAlike) {
  audio.SetListener({0.0f, 0.0f, 0.0f}, QuatIdentity());
  AudioSource* car = Source("Car");
  car->spatialBlend = 1.0f;
  car->clip = Clip("engine", 10.0f);
  car->loop = true;
  car->transform().SetPosition({-3.0f, 0.0f, 1.0f});
  car->Play();
  AudioSource* music = Source("Music");
  // Its spatial blend is left at the default, so even 300 units to the left change neither volume
  // nor pan.
  music->transform().SetPosition({-300.0f, 0.0f, 0.0f});
  music->PlayOneShot(Clip("music", 10.0f));
  EXPECT_FLOAT_EQ(silent.played()[1].volume, 1.0f) << "a flat source is heard alike anywhere";
  EXPECT_FLOAT_EQ(silent.played()[1].pan, 0.0f);
  // Asks how the source would be heard from where it stands now, without starting a sound. The
  // distance grows from about 3 to 30 units between the two calls.
  const AudioSystem::Heard left = audio.HeardFrom(*car);
  car->transform().SetPosition({30.0f, 0.0f, 1.0f});
  const AudioSystem::Heard right = audio.HeardFrom(*car);
  EXPECT_LT(left.pan, 0.0f);
  EXPECT_GT(right.pan, 0.0f);
  EXPECT_LT(right.gain, left.gain);
}

}  // namespace
