// Ogg Vorbis clips, encoded by the reference encoder in the test and decoded
// by the engine.

#include "engine/media/AudioClip.h"

#include "engine/assets/AssetBundle.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using engine::AudioClip;

namespace {

// A sine of freq Hz, frames long, in every channel, as an Ogg Vorbis stream.
std::string EncodeSine(int channels, int rate, int frames, float freq) {
  // Each libvorbis object is built on the one before it: the dsp state uses vi, and the block
  // belongs to the dsp state. That is why the clears at the end run in the reverse order.
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, 0.4f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed stream serial number, so the pages do not change with it from run to run.
  ogg_stream_init(&os, 417);
  std::string out;
  ogg_page og;
  // With all set, ogg_stream_flush forces out a page even if it is nearly empty. Otherwise
  // ogg_stream_pageout gives a page once enough data has gathered.
  auto flush = [&](bool all) {
    while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      // The page points into memory that os owns and reuses, so header and body are copied before
      // the next libogg call.
      out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
      out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    }
  };
  ogg_packet header, comments, codes;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codes);
  // Ogg Vorbis wants the audio to begin on a fresh page, so the header pages are closed before any
  // audio packet goes in.
  flush(true);
  auto drain = [&] {
    ogg_packet op;
    // Blockout returns 1 as long as the buffered samples fill another block. The packet argument
    // of vorbis_analysis is null because the bitrate manager takes the block and hands out the
    // packets.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush(false);
      }
    }
  };
  float** buffer = vorbis_analysis_buffer(&vd, frames);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      buffer[c][f] = 0.5f * std::sin(2 * 3.14159265f * freq * static_cast<float>(f) / static_cast<float>(rate));
  vorbis_analysis_wrote(&vd, frames);
  drain();
  // Writing zero samples marks the end of input. The second drain then gets the closing block,
  // whose end position lets a decoder trim the padding and return exactly the frames put in.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  // The last page is usually too small for pageout to release, so it is forced out here.
  flush(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

TEST(OggVorbisTest, AnEncodedSineDecodesWithItsShapeAndLoudness) {
  struct Case {
    int channels, rate, frames;
  } cases[] = {{1, 22050, 22050}, {2, 44100, 11025}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
    std::string ogg = EncodeSine(c.channels, c.rate, c.frames, 440);
    std::string error;
    auto clip = AudioClip::Decode("tone", ogg, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    // The count is per channel: the stereo case expects 11025, not 22050.
    EXPECT_EQ(clip->samples(), c.frames);
    float peak = 0;
    double energy = 0;
    for (float s : clip->data()) {
      peak = std::max(peak, std::fabs(s));
      energy += static_cast<double>(s) * s;
    }
    // Lossy, but a 0.5 sine stays a 0.5 sine: peak near 0.5, RMS near 0.35.
    EXPECT_NEAR(peak, 0.5f, 0.08f);
    // A sine's RMS is its amplitude over the square root of two: 0.5 / 1.4142 = 0.3536. The mean
    // runs over the samples of both channels in the stereo case, which changes nothing as they
    // carry the same tone.
    EXPECT_NEAR(std::sqrt(energy / static_cast<double>(clip->data().size())), 0.3536, 0.03);
  }
}

TEST(OggVorbisTest, DamagedAndForeignStreamsAreRefusedWithAReason) {
  std::string ogg = EncodeSine(1, 8000, 4000, 300);
  // The 60-byte cut lands just past the first Ogg page, which takes 28 bytes of page header and 30
  // of identification packet, so the other two Vorbis headers are missing.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"only the signature", "OggS"},
      {"truncated headers", ogg.substr(0, 60)},
      {"not audio at all", "OggS" + std::string(200, 'x')},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::string error;
    EXPECT_EQ(AudioClip::FromOggVorbis("bad", bytes, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  // A stream cut in the middle (past its headers) still gives what came before the cut.
  std::string longer = EncodeSine(1, 8000, 80000, 300);
  std::string error;
  // Six tenths of the bytes is roughly 48000 of the 80000 frames. The bounds are wide because
  // bytes do not map evenly to samples and the cut may fall inside a page.
  auto half = AudioClip::FromOggVorbis("half", longer.substr(0, longer.size() * 6 / 10), &error);
  ASSERT_NE(half, nullptr) << error;
  EXPECT_GT(half->samples(), 8000);
  EXPECT_LT(half->samples(), 80000);
}

TEST(OggVorbisTest, AClipInABundleIsDecodedByItsSignature) {
  testing_support::TestEngine engine;
  // Both assets carry the same type name while one holds Ogg and the other WAV bytes, so the
  // loader has to tell them apart by content.
  std::string bytes = asset_fixtures::BundleBytes(
      "music.assetbundle",
      {{"theme", "AudioClip", EncodeSine(2, 22050, 22050, 220)},
       {"click", "AudioClip", asset_fixtures::Wav(1, 1, 8000, 16, asset_fixtures::Pcm16({1, 2}))}});
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(bundle, nullptr);
  AudioClip* theme = bundle->LoadAsset<AudioClip>("theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->channels(), 2);
  EXPECT_EQ(theme->samples(), 22050);
  AudioClip* click = bundle->LoadAsset<AudioClip>("click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->samples(), 2);
}

}  // namespace
