/*
 * Feeds arbitrary bytes to the gzip, skeleton, audio and video decoders. A refusal by error text
 * or GzipError is a normal outcome; the gzip and video targets also check the size of what was
 * accepted, and gzip is packed and unpacked again. The Seeds functions build valid inputs, mostly
 * with the engine's own writers or byte by byte, as starting points. Video goes through a file in
 * the scratch folder because its decoder opens a path.
 */
#pragma once
// Fuzz targets of media and compressed bodies: gzip, skeleton JSON, WAV and
// Ogg clips, video files. Included by FuzzTargets.h.

#include "engine/core/FileUtil.h"
#include "engine/media/AudioClip.h"
#include "engine/media/VideoClipWriter.h"
#include "engine/media/VideoDecoder.h"
#include "engine/net/Gzip.h"
#include "engine/skeleton/SkeletonData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <string_view>
#include <vector>

namespace fuzz_targets {

// ---- gzip bodies (mine frames, HTTP bodies) ----

inline void RunGzip(std::string_view input) {
  // The limit is 1048576 bytes, so a tiny body that expands enormously has to be refused and not
  // held in memory.
  constexpr size_t kLimit = 1 << 20;
  std::string text;
  try {
    text = engine::net::Gzip::Decompress(reinterpret_cast<const uint8_t*>(input.data()), input.size(), kLimit);
  } catch (const engine::net::GzipError&) {
    return;
  }
  if (text.size() > kLimit) Violated("a gzip body inflated past its limit");
  // The text is within the limit, so unpacking it again under the same limit must succeed. This
  // second pass is outside the try block: a GzipError here is a failure, not a refusal.
  std::vector<uint8_t> again = engine::net::Gzip::Compress(text);
  if (engine::net::Gzip::Decompress(again.data(), again.size(), kLimit) != text)
    Violated("gzip does not give back what it compressed");
}

inline std::vector<std::string> GzipSeeds() {
  auto gz = [](std::string_view text) {
    std::vector<uint8_t> bytes = engine::net::Gzip::Compress(text);
    return std::string(bytes.begin(), bytes.end());
  };
  // The third seed joins two members in one body, which the gzip format allows; its first member
  // holds no text.
  return {gz("{\"code\": 1}"), gz(std::string(5000, 'a')), gz("") + gz("two members"), gz("")};
}

// ---- skeleton JSON ----

inline void RunSkeleton(std::string_view input) {
  std::string error;
  // The result is dropped: the target looks for crashes, not for wrong values.
  engine::skeleton::SkeletonData::Parse(input, &error);
}

inline std::vector<std::string> SkeletonSeeds() {
  // Covers a child bone, a slot and the rotate, scale, translate and event tracks; "idle" gives no
  // duration and its keys leave out y.
  return {R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2, "rotation": 30, "scaleX": 2}],
  "slots": [{"name": "hand", "bone": "arm", "attachment": "a"}],
  "animations": {
    "wave": {"duration": 1.0,
             "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
                               "scale": [{"time": 0, "x": 1, "y": 1}]}},
             "events": [{"time": 0.5, "name": "hit", "int": 3}]},
    "idle": {"bones": {"root": {"translate": [{"time": 0, "x": 0}, {"time": 2, "x": 4}]}}}
  }})"};
}

// ---- WAV and Ogg Vorbis clips (the Ogg seed is kept in seeds/audio_clip) ----

inline void RunAudioClip(std::string_view input) {
  std::string error;
  engine::AudioClip::Decode("fuzz", input, &error);
}

inline std::string WavSeed(int channels, int bits) {
  auto put = [](std::string& out, uint32_t v, int bytes) {
    // Lowest byte first, as RIFF wants: 8000 (0x1f40) in four bytes becomes 40 1f 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  // Read as 16-bit samples these are 1, 32767, -32768 and 16, so both extremes occur. The explicit
  // size keeps the zero bytes.
  const std::string samples("\x01\x00\xff\x7f\x00\x80\x10\x00", 8);
  std::string wav = "RIFF";
  // The RIFF size leaves out its own 8-byte head: 4 for "WAVE", 24 for the format chunk, 8 for the
  // data head and 8 of samples make 44, in a file of 52 bytes.
  put(wav, static_cast<uint32_t>(4 + 24 + 8 + samples.size()), 4);
  wav += "WAVEfmt ";
  put(wav, 16, 4);
  put(wav, 1, 2);
  put(wav, static_cast<uint32_t>(channels), 2);
  put(wav, 8000, 4);
  // Bytes per second, then bytes per sample frame: two channels of 16 bits give 32000 and 4. Both
  // have to agree with the channel and bit fields around them.
  put(wav, static_cast<uint32_t>(8000 * channels * bits / 8), 4);
  put(wav, static_cast<uint32_t>(channels * bits / 8), 2);
  put(wav, static_cast<uint32_t>(bits), 2);
  wav += "data";
  put(wav, static_cast<uint32_t>(samples.size()), 4);
  return wav + samples;
}

inline std::vector<std::string> AudioClipSeeds() { return {WavSeed(1, 16), WavSeed(2, 8), WavSeed(2, 16)}; }

// ---- video files ----

inline void RunVideo(std::string_view input) {
  static const std::string path = ScratchDir() + "/fuzz-video.mp4";
  engine::fs::WriteFile(path, input);
  engine::VideoDecoder decoder;
  std::string error;
  if (!decoder.Open(path, &error)) return;
  std::vector<engine::Color32> pixels;
  double seconds = 0;
  // A few frames are enough to reach every decoding path.
  for (int i = 0; i < 8 && decoder.Next(pixels, &seconds, &error); ++i) {
    // Both factors are widened before the product, so large dimensions cannot overflow int.
    if (pixels.size() != static_cast<size_t>(decoder.width()) * static_cast<size_t>(decoder.height()))
      Violated("a decoded frame of another size than the video's");
  }
  // Reached after a failed read too, so rewinding is also tried on a decoder that stopped in the
  // middle of a damaged file.
  decoder.Rewind();
}

inline std::vector<std::string> VideoSeeds() {
  const std::string path = ScratchDir() + "/video-seed.mp4";
  std::string error;
  // If the clip cannot be written, one empty seed stands in, so the list is never empty.
  if (!engine::VideoClipWriter::WriteTestClip(path, 16, 16, 10, 3, &error)) return {std::string()};
  return {engine::fs::ReadFile(path).value_or("")};
}

}  // namespace fuzz_targets
