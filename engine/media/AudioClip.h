#pragma once
// AudioClip: decoded sound, as float samples interleaved by channel.
// Built from WAV files (PCM 8, 16, 24 or 32 bits, or IEEE float 32/64 bits,
// plain or extensible format), Ogg Vorbis streams, or by code.

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip final : public Object {
  ENGINE_TYPE(AudioClip)

 public:
  // A silent clip of lengthSamples frames; null when a size is not positive.
  static std::unique_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
  // Decodes a WAV file; null with *error set when it is not one this engine reads.
  static std::unique_ptr<AudioClip> FromWav(std::string name, std::string_view wav, std::string* error);
  // Decodes a whole Ogg Vorbis stream (first logical stream); null with *error set.
  static std::unique_ptr<AudioClip> FromOggVorbis(std::string name, std::string_view ogg, std::string* error);
  // WAV or Ogg Vorbis, told by the file's signature.
  static std::unique_ptr<AudioClip> Decode(std::string name, std::string_view bytes, std::string* error);

  AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved);

  // Seconds.
  float length() const {
    return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.0f;
  }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames (samples per channel).
  int samples() const { return channels_ > 0 ? static_cast<int>(data_.size() / static_cast<size_t>(channels_)) : 0; }

  // Copies interleaved samples starting at frame offsetSamples into out; false
  // when the range lies outside the clip.
  bool GetData(std::span<float> out, int offsetSamples) const;
  bool SetData(std::span<const float> in, int offsetSamples);
  const std::vector<float>& data() const { return data_; }

 private:
  int channels_;
  int frequency_;
  std::vector<float> data_;
};

}  // namespace engine
