// What audio sources play, rendered by the mixer into sample buffers.

#include "engine/media/AudioMixer.h"

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/media/AudioSource.h"
#include "engine/media/BuiltinResources.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

using namespace engine;

namespace {

class AudioMixerTest : public ::testing::Test {
 protected:
  // The engine member is constructed before this body runs, so objects can be created here.
  // Capture is off in a fresh mixer and has to be asked for before samples can be read.
  AudioMixerTest() {
    host = GameObject::Create("Speaker");
    source = host->AddComponent<AudioSource>();
    mixer().set_capture(true);
  }
  static AudioMixer& mixer() { return AudioMixer::Current(); }
  // A constant clip of level, seconds long, at 8000 Hz mono.
  AudioClip* Constant(const std::string& name, float level, float seconds) {
    // Sample count is rate times length: 0.1 s gives 800 samples. A constant level makes the
    // expected peak equal to the level itself.
    std::vector<float> data(static_cast<size_t>(8000 * seconds), level);
    // The resource store takes over the clip, and tests hold a plain pointer to it. The downcast
    // is sound because the object just added is an AudioClip.
    return static_cast<AudioClip*>(
        BuiltinResources::Current().Add(name, std::make_unique<AudioClip>(name, 1, 8000, std::move(data))));
  }
  // Peak of the samples rendered over the next frames (30 per second).
  float Peak(int frames) {
    // Taking the samples empties the capture, so successive calls measure separate stretches.
    // Samples left from earlier steps would be counted too, which is why some tests discard them
    // first.
    engine.Step(frames);
    std::vector<float> out = mixer().TakeCaptured();
    return AudioMixer::Peak(out);
  }

  testing_support::TestEngine engine;
  GameObject* host;
  AudioSource* source;
};

TEST_F(AudioMixerTest, TimeIsRenderedSampleExactAcrossFrames) {
  engine.Step(30);
  // Thirty frames make one second, so any rounding of the samples per frame has to even out to the
  // exact rate.
  EXPECT_EQ(mixer().TakeCaptured().size(), static_cast<size_t>(AudioMixer::kRate * AudioMixer::kChannels));
}

TEST(AudioMixerCaptureTest, NothingIsKeptUnlessTheCaptureIsAsked) {
  // A fresh engine's mixer, as a running client has it.
  testing_support::TestEngine engine;
  AudioSource* speaker = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  AudioMixer& mixer = AudioMixer::Current();
  EXPECT_FALSE(mixer.capture());
  // 4000 samples at 8000 Hz last half a second, far less than the 20 seconds stepped below.
  speaker->set_clip(static_cast<AudioClip*>(BuiltinResources::Current().Add(
      "tone", std::make_unique<AudioClip>("tone", 1, 8000, std::vector<float>(4000, 0.25f)))));
  speaker->Play();
  engine.Step(30 * 20);
  EXPECT_TRUE(mixer.captured().empty());
  EXPECT_FALSE(speaker->isPlaying()) << "the voice still advances and ends";

  mixer.set_capture(true);
  speaker->Play();
  engine.Step(3);
  EXPECT_FLOAT_EQ(AudioMixer::Peak(mixer.captured()), 0.25f);
  mixer.set_capture(false);
  // The samples checked just above were still in the buffer, so it is the switch that empties it.
  EXPECT_TRUE(mixer.captured().empty()) << "turning the capture off drops what it kept";
}

TEST_F(AudioMixerTest, ALongRunKeepsOnlyTheMostRecentSecondsOfCapture) {
  mixer().set_captureSeconds(1);
  // Five seconds are rendered against a limit of one, so old samples have to be dropped along the
  // way.
  engine.Step(30 * 5);
  size_t second = static_cast<size_t>(AudioMixer::kRate * AudioMixer::kChannels);
  EXPECT_GE(mixer().captured().size(), second);
  // The buffer may grow to twice the limit, which leaves the mixer free to trim now and then
  // instead of on each frame.
  EXPECT_LE(mixer().captured().size(), 2 * second);
  source->set_clip(Constant("late", 0.25f, 0.1f));
  source->Play();
  engine.Step(3);
  EXPECT_FLOAT_EQ(AudioMixer::Peak(mixer().captured()), 0.25f) << "the newest samples are kept";
}

TEST_F(AudioMixerTest, APlayedClipSoundsForItsLengthThenStops) {
  source->set_clip(Constant("a", 0.25f, 0.1f));
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  engine.Step(6);  // 0.2 s
  std::vector<float> out = mixer().TakeCaptured();
  // Mono feeds both channels; the first 0.1 s holds the clip, the rest silence.
  size_t clipSamples = static_cast<size_t>(AudioMixer::kRate / 10) * AudioMixer::kChannels;
  // Stops the test before the subspans below could reach past the end of the buffer.
  ASSERT_GT(out.size(), clipSamples + 100);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  // Ten samples on each side of the clip's end are left out, so the test does not depend on the
  // exact sample where the sound stops.
  EXPECT_FLOAT_EQ(AudioMixer::Peak(std::span(out).subspan(0, clipSamples - 10)), 0.25f);
  EXPECT_EQ(AudioMixer::Peak(std::span(out).subspan(clipSamples + 10)), 0.0f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioMixerTest, ALoopingClipKeepsSounding) {
  // 0.05 s is one and a half frames, so the loop has to wrap in the middle of a frame.
  source->set_clip(Constant("loop", 0.1f, 0.05f));
  source->set_loop(true);
  source->Play();
  EXPECT_NEAR(Peak(30), 0.1f, 1e-6);
  // The first second's samples were taken by the call above, so this one shows that the clip still
  // sounds in the next second.
  EXPECT_NEAR(Peak(30), 0.1f, 1e-6);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioMixerTest, AOneShotOverlaysTheClipAndEndsOnItsOwn) {
  source->set_clip(Constant("music", 0.1f, 1));
  source->set_loop(true);
  source->Play();
  source->PlayOneShot(Constant("fx", 0.3f, 0.05f));
  EXPECT_EQ(source->oneShotCount(), 1);
  // The two voices add up: 0.1 + 0.3 = 0.4.
  EXPECT_NEAR(Peak(1), 0.4f, 1e-5);
  // The effect lasts one and a half frames, so its last half falls in the first of these five and
  // still sets the peak.
  EXPECT_NEAR(Peak(5), 0.4f, 1e-5);  // the effect ends within these frames
  EXPECT_EQ(source->oneShotCount(), 0);
  EXPECT_NEAR(Peak(3), 0.1f, 1e-5);
}

TEST_F(AudioMixerTest, ADisabledSourceIsSilentAndResumesItsClipWhenEnabled) {
  source->set_clip(Constant("m", 0.2f, 1));
  source->Play();
  engine.Step(6);
  EXPECT_NEAR(source->time(), 0.2f, 1e-4);
  // Drops the audible samples from before the disabling, which would otherwise show up in the next
  // peak.
  mixer().TakeCaptured();
  source->set_enabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(Peak(3), 0.0f);
  // Starting a clip on a disabled source neither sounds nor rewinds it: the position stays at 0.2
  // s.
  source->Play();
  source->PlayOneShot(Constant("fx", 0.3f, 0.5f));
  EXPECT_EQ(Peak(3), 0.0f);
  EXPECT_NEAR(source->time(), 0.2f, 1e-4) << "a disabled source does not advance";
  source->set_enabled(true);
  EXPECT_TRUE(source->isPlaying());
  // Had the effect been queued while the source was off, the peak would be 0.2 + 0.3 = 0.5.
  EXPECT_NEAR(Peak(2), 0.2f, 1e-6) << "the clip resumes, the refused effect does not play";
  // Playback goes on from where it was: 0.2 s plus two frames of 1/30 s.
  EXPECT_NEAR(source->time(), 0.2f + 2.0f / 30, 1e-4);

  // Deactivating the object and activating it again resumes it too.
  host->SetActive(false);
  EXPECT_EQ(Peak(3), 0.0f);
  host->SetActive(true);
  EXPECT_NEAR(Peak(2), 0.2f, 1e-6);
}

// A source resumes on enabling just when its current clip was playing as it was disabled. Each
// case breaks that condition in another way.
TEST_F(AudioMixerTest, EnablingResumesNothingThatWasNotPlaying) {
  struct Case {
    const char* name;
    std::function<void()> before;  // what happens to the playing clip before disabling
  };
  const Case cases[] = {
      {"stopped", [&] { source->Stop(); }},
      {"ended", [&] { engine.Step(6); }},  // the 0.1 s clip has ended
      {"clip changed while disabled", [] {}},
  };
  for (const Case& c : cases) {
    // The cases share one source, so each starts by enabling it and giving it a fresh clip.
    source->set_enabled(true);
    source->set_clip(Constant("short", 0.2f, 0.1f));
    source->Play();
    c.before();
    mixer().TakeCaptured();
    source->set_enabled(false);
    // This change has to fall between disabling and enabling, so it can't be part of before(),
    // which runs earlier.
    if (std::string(c.name) == "clip changed while disabled") source->set_clip(Constant("other", 0.3f, 1));
    source->set_enabled(true);
    EXPECT_FALSE(source->isPlaying()) << c.name;
    EXPECT_EQ(Peak(3), 0.0f) << c.name;
  }
}

TEST_F(AudioMixerTest, ADestroyedSourceLeavesTheMixer) {
  source->set_clip(Constant("m", 0.2f, 1));
  source->Play();
  // Destroys the object and its source at once, leaving host and source dangling. The test uses
  // neither from here on.
  Object::DestroyImmediate(host);
  EXPECT_EQ(mixer().sourceCount(), 0);
  // Stepping after the destruction shows that the mixer no longer reads the dead source.
  EXPECT_EQ(Peak(3), 0.0f);
}

TEST_F(AudioMixerTest, TheWavDumpReadsBackAsAClipOfTheSameSound) {
  source->set_clip(Constant("m", 0.5f, 0.1f));
  source->Play();
  engine.Step(3);
  std::vector<float> out = mixer().TakeCaptured();
  std::string path = engine.dir() / "mix.wav";
  ASSERT_TRUE(AudioMixer::WriteWav(path, out));
  std::string error;
  auto clip = AudioClip::FromWav("mix", *fs::ReadFile(path), &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->channels(), AudioMixer::kChannels);
  EXPECT_EQ(clip->frequency(), AudioMixer::kRate);
  // Both sizes count single samples over all channels, not frames.
  EXPECT_EQ(clip->data().size(), out.size());
  // The tolerance allows for rounding in the file's sample format.
  EXPECT_NEAR(clip->data()[0], 0.5f, 1e-4);
}

TEST_F(AudioMixerTest, BuiltinResourcesAnswerByPathAndKind) {
  AudioClip* clip = Constant("Sounds/click", 0.1f, 0.1f);
  EXPECT_EQ(BuiltinResources::Load<AudioClip>("Sounds/click"), clip);
  EXPECT_EQ(BuiltinResources::Load<AudioClip>("Sounds/none"), nullptr);
  // The path exists but holds another kind, so the answer is null and not a pointer cast to the
  // wrong type.
  EXPECT_EQ(BuiltinResources::Load<GameObject>("Sounds/click"), nullptr);
}

}  // namespace
