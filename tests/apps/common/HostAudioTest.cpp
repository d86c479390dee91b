// The hosts' --audio-wav option: the mixer keeps its output only when asked,
// and the run leaves it as a WAV file.

#include "apps/common/Host.h"
#include "apps/common/HostOptions.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/BuiltinResources.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class HostAudioTest : public ::testing::Test {
 protected:
  // argv points into the strings of args, so args must be complete before the pointers are taken
  // and must outlive the call. The extra options follow the fixed ones, and the 0.1 s step makes
  // the amount of audio depend on the frame count alone.
  std::optional<apphost::HostOptions> Parse(std::vector<std::string> extra, std::string* error) {
    std::vector<std::string> args{"luarun", "--device", dir.path() + "/device", "--fixed-dt", "0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return apphost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), false, error);
  }
  // Runs three frames of a scene that plays a constant tone from the start;
  // *capturing tells whether the mixer kept its output.
  int Run(std::vector<std::string> extra, bool* capturing) {
    std::string error;
    auto o = Parse(std::move(extra), &error);
    EXPECT_TRUE(o) << error;
    return apphost::RunHost(
        *o,
        [capturing](engine::Engine&, std::string*) {
          using namespace engine;
          // The clip's 8000 samples at 8000 a second last one second, well beyond the 0.3 s that
          // three frames take, so the tone cannot run out during the run.
          auto* clip = static_cast<AudioClip*>(BuiltinResources::Current().Add(
              "tone", std::make_unique<AudioClip>("tone", 1, 8000, std::vector<float>(8000, 0.5f))));
          AudioSource* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
          source->set_clip(clip);
          source->Play();
          *capturing = AudioMixer::Current().capture();
          return true;
        },
        "luarun");
  }
  // Shared by the runs of one test: the second run finds the device folder the first one used.
  testing_support::TempDir dir;
};

TEST_F(HostAudioTest, TheOptionNeedsAFileName) {
  std::string error;
  EXPECT_FALSE(Parse({"--audio-wav", ""}, &error));
  EXPECT_EQ(error, "--audio-wav needs a file name");
  auto o = Parse({"--audio-wav", "a.wav"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->audioWav, "a.wav");
}

TEST_F(HostAudioTest, OnlyARunThatAsksKeepsTheAudioAndWritesIt) {
  // Starts as true so that the false expected below can only have been written by the scene
  // callback.
  bool capturing = true;
  EXPECT_EQ(Run({"--frames", "3"}, &capturing), 0);
  EXPECT_FALSE(capturing);

  std::string wav = dir.path() + "/run.wav";
  EXPECT_EQ(Run({"--frames", "3", "--audio-wav", wav}, &capturing), 0);
  EXPECT_TRUE(capturing);
  auto file = engine::fs::ReadFile(wav);
  ASSERT_TRUE(file);
  std::string error;
  auto clip = engine::AudioClip::FromWav("run", *file, &error);
  ASSERT_NE(clip, nullptr) << error;
  // Three steps of 0.1 s are 3/10 of a second at the mixer's rate. Multiplying before dividing
  // keeps the integer arithmetic from rounding 3 / 10 to zero.
  EXPECT_EQ(clip->samples(), engine::AudioMixer::kRate * 3 / 10);  // three frames of 0.1 s
  // The peak has to match the tone's constant 0.5, which a silent file of the right length would
  // not.
  EXPECT_NEAR(engine::AudioMixer::Peak(clip->data()), 0.5f, 1e-3);

  // The parent folder does not exist, so the file cannot be written, and that alone must turn a
  // good run into status 1.
  EXPECT_EQ(Run({"--frames", "1", "--audio-wav", dir.path() + "/no/such/dir/x.wav"}, &capturing), 1);
}

}  // namespace
