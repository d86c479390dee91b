/*
 * Turns WAV bytes into clips of float samples and checks the values, the shape and the refusals.
 * The bytes come from Python's wave module in one test and from the fixture helpers in the others,
 * so the decoder is not judged only against files built by this code base. Decoding gives a clip,
 * or null with the cause in an error string. Clips made in code cover writing samples at an
 * offset.
 */
#include "engine/core/FileUtil.h"
#include "engine/media/AudioClip.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace engine;
using asset_fixtures::Pcm16;
using asset_fixtures::PutLe;
using asset_fixtures::Wav;

namespace {

TEST(AudioClipTest, AWavWrittenByAnotherProgramDecodesWithItsShape) {
  testing_support::TempDir dir;
  std::string path = dir / "tone.wav";
  // The script uses single quotes throughout because it is passed to the shell inside double
  // quotes.
  std::string script =
      "import wave, struct\n"
      "w = wave.open('" +
      path +
      "', 'wb')\n"
      "w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050)\n"
      "w.writeframes(b''.join(struct.pack('<hh', i * 10, -i * 10) for i in range(2205)))\n"
      "w.close()\n";
  // Needs python3 on the path; a failed script stops the test here.
  ASSERT_EQ(std::system(("python3 -c \"" + script + "\"").c_str()), 0);
  auto bytes = fs::ReadFile(path);
  ASSERT_TRUE(bytes);
  std::string error;
  auto clip = AudioClip::FromWav("tone", *bytes, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->samples(), 2205);
  // 2205 frames at 22050 per second are 0.1 s.
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  float frame[2];
  // The two floats hold one stereo frame. Frame 100 was written as 100 * 10 = 1000 on the left and
  // -1000 on the right, and 16-bit samples are divided by 32768.
  ASSERT_TRUE(clip->GetData(frame, 100));
  EXPECT_FLOAT_EQ(frame[0], 1000.0f / 32768.0f);
  EXPECT_FLOAT_EQ(frame[1], -1000.0f / 32768.0f);
  // Frames run from 0 to 2204, so this is the first offset past the end.
  EXPECT_FALSE(clip->GetData(frame, 2205));
}

TEST(AudioClipTest, EverySupportedEncodingDecodesToTheSameLevels) {
  struct Case {
    std::string what;
    uint16_t format;
    uint16_t bits;
    std::string data;  // the samples -1, 0, +0.5
  };
  std::string f32, f64, s24, s32;
  for (float v : {-1.0f, 0.0f, 0.5f}) {
    uint32_t raw;
    // memcpy takes the bits of the float as they are; a cast would convert the value to an
    // integer.
    std::memcpy(&raw, &v, 4);
    PutLe(f32, raw, 4);
    double d = v;
    uint64_t raw64;
    std::memcpy(&raw64, &d, 8);
    PutLe(f64, raw64, 8);
  }
  // Full scale in 24 bits is 2^23 = 8388608, so 4194304 is half of it. Only the low three bytes
  // are written, which keep the sign in their top bit.
  for (int32_t v : {-8388608, 0, 4194304}) PutLe(s24, static_cast<uint32_t>(v), 3);
  for (int64_t v : {-2147483648LL, 0LL, 1073741824LL}) PutLe(s32, static_cast<uint32_t>(v), 4);
  // Format 1 is integer PCM and 3 is float. 8-bit samples are unsigned around 0x80, so 0xC0 is
  // (192 - 128) / 128 = 0.5. That string is given its length because its first byte is zero, which
  // would otherwise end it.
  const std::vector<Case> cases = {
      {"pcm8", 1, 8, std::string("\x00\x80\xC0", 3)},
      {"pcm16", 1, 16, Pcm16({-32768, 0, 16384})},
      {"pcm24", 1, 24, s24},
      {"pcm32", 1, 32, s32},
      {"float32", 3, 32, f32},
      {"float64", 3, 64, f64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto clip = AudioClip::FromWav(c.what, Wav(c.format, 1, 8000, c.bits, c.data), &error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->samples(), 3);
    EXPECT_FLOAT_EQ(clip->data()[0], -1.0f);
    EXPECT_FLOAT_EQ(clip->data()[1], 0.0f);
    EXPECT_FLOAT_EQ(clip->data()[2], 0.5f);
  }
}

TEST(AudioClipTest, MalformedWavFilesAreRefusedWithTheirCause) {
  std::string good = Wav(1, 1, 8000, 16, Pcm16({1, 2}));
  // The RIFF header takes 12 bytes and the format chunk 8 + 16, so cutting at 36 drops the data
  // chunk and leaves the rest whole.
  std::string noData = good.substr(0, 36);
  std::string hugeFmt = good;
  // Byte 16 is the low byte of the format chunk's size; it goes from 16 to 255, more than the
  // whole file holds.
  hugeFmt[16] = static_cast<char>(0xFF);
  struct Case {
    std::string what;
    std::string bytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"empty", "", "not a WAV file"},
      {"other riff", "RIFF\x04\x00\x00\x00AVI ", "not a WAV file"},
      {"no data", noData, "WAV file without data chunk"},
      {"fmt past end", hugeFmt, "damaged WAV format chunk"},
      {"adpcm", Wav(2, 1, 8000, 4, "ab"), "unsupported WAV encoding (format 2, 4 bits)"},
      {"no channels", Wav(1, 0, 8000, 16, "ab"), "unsupported channel count 0"},
      {"no rate", Wav(1, 1, 0, 16, "ab"), "unsupported sample rate 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(AudioClip::FromWav("x", c.bytes, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(AudioClipTest, ADataChunkLongerThanTheFileIsCutToWholeFrames) {
  // The fifth sample has no partner for the second channel, so it is dropped and not played as
  // half a frame.
  std::string wav = Wav(1, 2, 8000, 16, Pcm16({1, 2, 3, 4, 5}));  // two and a half frames
  std::string error;
  auto clip = AudioClip::FromWav("cut", wav, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->samples(), 2);
  // The size field starts at byte 40, after the 4-byte chunk name at 36. It now claims 127 bytes
  // where 10 follow, and the result must be the same two frames.
  wav[40] = static_cast<char>(0x7F);  // data size far beyond the end
  clip = AudioClip::FromWav("long", wav, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->samples(), 2);
}

TEST(AudioClipTest, ClipsMadeByCodeTakeAndGiveSamples) {
  auto clip = AudioClip::Create("made", 4, 1, 44100);
  ASSERT_TRUE(clip);
  const float in[] = {0.25f, -0.25f};
  // The second argument is the frame to start at: two samples at 2 fill a clip of four exactly,
  // and at 3 they would run over its end.
  EXPECT_TRUE(clip->SetData(in, 2));
  EXPECT_FALSE(clip->SetData(in, 3));
  // New clips start silent, and the refused write has changed nothing.
  EXPECT_EQ(clip->data(), (std::vector<float>{0, 0, 0.25f, -0.25f}));
  EXPECT_FALSE(AudioClip::Create("bad", 0, 1, 44100));
}

}  // namespace
