#pragma once
// AudioMixer: the engine's audio output. Every frame it renders what the
// enabled audio sources play into sample buffers (32-bit float, interleaved)
// at a fixed rate, as many frames as the frame's unscaled time covers. There is
// no sound device: rendering advances the voices, and only when asked (tests,
// the hosts' --audio-wav) are the samples kept in a capture that can be dumped
// to a WAV file, so a running client holds no audio. The capture keeps the most
// recent captureSeconds (60 by default). The work per frame grows with the
// voices that play, not with idle sources.
// Main thread only.

#include "engine/core/Engine.h"

#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioSource;

class AudioMixer final : public EngineService {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  explicit AudioMixer(Engine& engine);
  ~AudioMixer() override;

  static AudioMixer& Current() { return Engine::Current().Service<AudioMixer>(); }

  void Add(AudioSource* source);
  void Remove(AudioSource* source);

  // Renders frames into out (kChannels per frame): the mix of every source.
  void Render(std::span<float> out);
  // Renders the frame's share of time (seconds) into the capture.
  void Advance(double seconds);

  // Everything rendered since the last TakeCaptured (or the start), then cleared.
  std::vector<float> TakeCaptured();
  const std::vector<float>& captured() const { return captured_; }
  // Largest absolute sample of a buffer: 0 for silence.
  static float Peak(std::span<const float> samples);
  // Writes samples as a 16-bit stereo WAV file; false when the file cannot be written.
  static bool WriteWav(const std::string& path, std::span<const float> samples);
  // Keeps what is rendered (off by default: rendering only advances voices).
  // Turning it off drops what was kept.
  void set_capture(bool on);
  bool capture() const { return capture_; }
  void set_captureSeconds(double seconds) { captureLimit_ = static_cast<size_t>(seconds * kRate) * kChannels; }
  int sourceCount() const { return static_cast<int>(sources_.size()); }

 private:
  Engine& engine_;
  int hook_;
  std::vector<AudioSource*> sources_;
  std::vector<float> scratch_;
  std::vector<float> captured_;
  double pending_ = 0;  // fraction of a sample frame carried to the next frame
  bool capture_ = false;
  size_t captureLimit_ = static_cast<size_t>(60) * kRate * kChannels;
};

}  // namespace engine
