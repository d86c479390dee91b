/*
 * Turns elapsed frame time into mixed stereo sound. A frame hook calls Advance, which converts
 * seconds into a whole number of sample frames and has Render add up the registered sources in a
 * scratch buffer; with capture on, that buffer is appended to the capture. Sources are held as
 * plain pointers, so each must be removed before it dies.
 */
#include "engine/media/AudioMixer.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Time.h"
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) {
  hook_ = engine.AddFrameHook(FramePhase::PostLateUpdate, [this] { Advance(Time::unscaledDeltaTime()); });
}

// The hook's lambda holds this, so it must not outlive the mixer.
AudioMixer::~AudioMixer() { engine_.RemoveFrameHook(hook_); }

void AudioMixer::Add(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioMixer::Remove(AudioSource* source) { std::erase(sources_, source); }

void AudioMixer::set_capture(bool on) {
  capture_ = on;
  // Swapping with a temporary releases the memory, which clear() would keep.
  if (!on) std::vector<float>().swap(captured_);
}

void AudioMixer::Render(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  // A source may be removed while mixing (a voice's end disables nothing, but
  // stay safe against reentry): walk a copy.
  std::vector<AudioSource*> sources = sources_;
  for (AudioSource* s : sources) s->MixInto(out, kChannels, kRate);
  // Clamped after the whole sum: two sources at 0.8 add up to 1.6 and come out as 1.
  for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
}

void AudioMixer::Advance(double seconds) {
  if (seconds <= 0) return;
  // A step of 1/144 s wants 306.25 frames: 306 are rendered and the quarter is carried, so
  // rounding loses no time.
  double want = seconds * kRate + pending_;
  size_t frames = static_cast<size_t>(want);
  pending_ = want - static_cast<double>(frames);
  if (frames == 0) return;
  scratch_.resize(frames * kChannels);
  Render(scratch_);
  if (!capture_) return;
  captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
  // Dropping the oldest samples only once twice the limit is held keeps the
  // cost per sample constant.
  if (captured_.size() > 2 * captureLimit_)
    captured_.erase(captured_.begin(), captured_.end() - static_cast<ptrdiff_t>(captureLimit_));
}

std::vector<float> AudioMixer::TakeCaptured() {
  std::vector<float> out;
  out.swap(captured_);
  return out;
}

float AudioMixer::Peak(std::span<const float> samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

bool AudioMixer::WriteWav(const std::string& path, std::span<const float> samples) {
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36.
  le(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  le(out, 16, 4);
  le(out, 1, 2);
  le(out, kChannels, 2);
  le(out, kRate, 4);
  le(out, kRate * kChannels * 2, 4);
  le(out, kChannels * 2, 2);
  le(out, 16, 2);
  out += "data";
  le(out, dataBytes, 4);
  out.reserve(out.size() + dataBytes);
  for (float s : samples) {
    auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    le(out, static_cast<uint16_t>(v), 2);
  }
  return fs::WriteFile(path, out);
}

}  // namespace engine
