/*
 * Turns WAV or Ogg Vorbis bytes into one flat vector of floats and copies ranges of it in and out.
 * Decode picks a decoder by the leading bytes; the decoder checks the header, converts all samples
 * up front and moves them into a new clip. Both decoders report failure by returning null and, if
 * the caller passed an error string, filling it. Offsets count frames, while spans and the vector
 * count single floats.
 */
#include "engine/media/AudioClip.h"

#include <fmt/format.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Assembles up to four bytes, lowest first, on a host of either byte order: bytes 34 12 give
// 0x1234. The inner cast stops a char above 0x7F from sign-extending over the higher bits. There
// is no bounds check, so callers must ensure that at + bytes lies within d.
uint32_t Le(std::string_view d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(d[at + i])) << (8 * i);
  return v;
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved)
    : Object(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(interleaved)) {}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  if (lengthSamples <= 0 || channels <= 0 || frequency <= 0) return nullptr;
  // The cast makes the product a size_t, so a long clip with many channels does not overflow int.
  return std::make_unique<AudioClip>(std::move(name), channels, frequency,
                                     std::vector<float>(static_cast<size_t>(lengthSamples) * channels, 0.0f));
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string name, std::string_view d, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // The size test must come first: substr throws when its start lies past the end.
  if (d.size() < 12 || d.substr(0, 4) != "RIFF" || d.substr(8, 4) != "WAVE") return fail("not a WAV file");

  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  std::string_view samples;
  bool haveData = false;
  // Chunks may come in either order because conversion waits until the loop ends. Unknown ones are
  // skipped, and a repeated one replaces what the earlier one gave.
  for (size_t at = 12; at + 8 <= d.size();) {
    std::string_view id = d.substr(at, 4);
    uint64_t size = Le(d, at + 4, 4);
    size_t body = at + 8;
    uint64_t available = d.size() - body;
    if (id == "fmt ") {
      if (size < 16 || size > available) return fail("damaged WAV format chunk");
      format = static_cast<uint16_t>(Le(d, body, 2));
      channels = static_cast<uint16_t>(Le(d, body + 2, 2));
      rate = Le(d, body + 4, 4);
      blockAlign = static_cast<uint16_t>(Le(d, body + 12, 2));
      bits = static_cast<uint16_t>(Le(d, body + 14, 2));
      if (format == kExtensible) {
        // The extensible layout holds the real encoding at offset 24, which replaces kExtensible
        // before the checks below.
        if (size < 40) return fail("damaged WAV extensible format");
        format = static_cast<uint16_t>(Le(d, body + 24, 2));
      }
      haveFormat = true;
    } else if (id == "data") {
      // Writers that stream sometimes leave the size too large: take what is there.
      samples = d.substr(body, static_cast<size_t>(std::min(size, available)));
      haveData = true;
    }
    if (size > available) break;
    // Chunk bodies are padded to an even length: a size of 5 advances 6 bytes past the body's
    // start.
    at = body + static_cast<size_t>(size) + (size & 1);
  }
  if (!haveFormat) return fail("WAV file without format chunk");
  if (!haveData) return fail("WAV file without data chunk");
  if (channels == 0 || channels > 32) return fail(fmt::format("unsupported channel count {}", channels));
  if (rate == 0 || rate > 1000000) return fail(fmt::format("unsupported sample rate {}", rate));
  bool pcm = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == kFloat && (bits == 32 || bits == 64);
  if (!pcm && !flt) return fail(fmt::format("unsupported WAV encoding (format {}, {} bits)", format, bits));
  size_t width = bits / 8;
  // The loop below steps by width alone, so samples must be tightly packed: 16-bit stereo needs 4.
  // This also rules out a zero divisor in the next step.
  if (blockAlign != width * channels) return fail("inconsistent WAV block alignment");

  // A partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2 frames.
  size_t frames = samples.size() / blockAlign;
  std::vector<float> out(frames * channels);
  for (size_t i = 0; i < out.size(); ++i) {
    size_t at = i * width;
    float v;
    if (flt && bits == 32) {
      uint32_t raw = Le(samples, at, 4);
      std::memcpy(&v, &raw, 4);
    } else if (flt) {
      uint64_t raw = Le(samples, at, 4) | static_cast<uint64_t>(Le(samples, at + 4, 4)) << 32;
      double dv;
      std::memcpy(&dv, &raw, 8);
      v = static_cast<float>(dv);
    } else if (bits == 8) {
      // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about 0.99.
      v = (static_cast<float>(static_cast<uint8_t>(samples[at])) - 128.0f) / 128.0f;
    } else {
      uint32_t raw = Le(samples, at, static_cast<int>(width));
      // Moves the sign bit up to bit 31 so that the shift back copies it down. For 24 bits the
      // shift is 8, and 0xFFFFFF becomes -1.
      int shift = 32 - bits;
      int32_t s = static_cast<int32_t>(raw << shift) >> shift;  // sign-extend
      // Scales to -1 up to just under 1: for 16 bits, -32768 gives -1 and 16384 gives 0.5. The
      // unsigned 1u is needed for 32 bits, where the divisor 2^31 does not fit an int.
      v = static_cast<float>(static_cast<double>(s) / static_cast<double>(1u << (bits - 1)));
    }
    out[i] = v;
  }
  return std::make_unique<AudioClip>(std::move(name), channels, static_cast<int>(rate), std::move(out));
}

namespace {

// vorbisfile reads through this callback from a view the caller keeps alive.
struct MemoryStream {
  std::string_view data;
  size_t at = 0;
};

// Follows fread: the result counts whole items, not bytes, and 0 means the end. With 10 bytes left
// and a size of 4, at most 2 items are copied.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  size_t n = std::min(count, (m->data.size() - m->at) / size);
  std::memcpy(out, m->data.data() + m->at, n * size);
  m->at += n * size;
  return n;
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromOggVorbis(std::string name, std::string_view ogg, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  MemoryStream stream{ogg};
  OggVorbis_File file;
  // Read as a stream, not seekable: a file cut short still gives what it holds
  // instead of failing the search for its end.
  ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) return fail("not an Ogg Vorbis stream");
  vorbis_info* info = ov_info(&file, 0);
  if (!info || info->channels <= 0 || info->channels > 32 || info->rate <= 0) {
    ov_clear(&file);
    return fail("unsupported Ogg Vorbis stream");
  }
  // The info belongs to file, so its values are copied before ov_clear releases it.
  int channels = info->channels;
  int rate = static_cast<int>(info->rate);
  std::vector<float> out;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // The decoder owns the arrays pcm points to, one per channel, and reuses them, so they are
    // interleaved into out before the next call.
    long frames = ov_read_float(&file, &pcm, 4096, &section);
    if (frames == 0) break;
    if (frames == OV_HOLE) continue;  // a gap in the data: skip it as players do
    if (frames < 0) {
      ov_clear(&file);
      return fail("damaged Ogg Vorbis stream");
    }
    // A later logical stream may have another channel count or rate, so this test must precede the
    // copy, which relies on channels.
    if (section != 0) break;  // only the first logical stream
    for (long f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c) out.push_back(pcm[c][f]);
  }
  ov_clear(&file);
  return std::make_unique<AudioClip>(std::move(name), channels, rate, std::move(out));
}

// Input without the Ogg signature, even empty input, goes to FromWav and fails with its message.
std::unique_ptr<AudioClip> AudioClip::Decode(std::string name, std::string_view bytes, std::string* error) {
  if (bytes.substr(0, 4) == "OggS") return FromOggVorbis(std::move(name), bytes, error);
  return FromWav(std::move(name), bytes, error);
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  if (offsetSamples < 0) return false;
  size_t start = static_cast<size_t>(offsetSamples) * channels_;
  // Testing start first keeps the subtraction from wrapping. A stereo clip of 10 frames holds 20
  // floats, so offset 8 gives start 16 and leaves room for 4.
  if (start > data_.size() || out.size() > data_.size() - start) return false;
  std::copy_n(data_.begin() + static_cast<ptrdiff_t>(start), out.size(), out.begin());
  return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
  if (offsetSamples < 0) return false;
  size_t start = static_cast<size_t>(offsetSamples) * channels_;
  // Checked before writing, so a refused call changes nothing; the clip never grows.
  if (start > data_.size() || in.size() > data_.size() - start) return false;
  std::copy(in.begin(), in.end(), data_.begin() + static_cast<ptrdiff_t>(start));
  return true;
}

}  // namespace engine
