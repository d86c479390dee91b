/*
 * Mixes a component's clips into the mixer's buffer, stepping through each at the output rate.
 * Play and PlayOneShot only set up voices; these advance when the mixer calls MixInto, for which
 * OnEnable registers the source and OnDisable removes it. Each voice has its own clip reference,
 * position and gain, while the source's volume is read at every mix and so also affects voices
 * already playing.
 */
#include "engine/media/AudioSource.h"

#include "engine/core/Engine.h"
#include "engine/media/AudioMixer.h"

namespace engine {

void AudioSource::set_clip(AudioClip* clip) {
  if (clip != clip_.get()) main_ = {};
  clip_ = clip;
}

void AudioSource::Play() {
  if (!clip_ || !isActiveAndEnabled()) return;
  main_ = Voice{clip_, 0, loop_, 1};
}

void AudioSource::Stop() { main_ = {}; }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip || !isActiveAndEnabled()) return;
  shots_.push_back(Voice{Ref<AudioClip>(clip), 0, false, volumeScale});
}

float AudioSource::time() const {
  AudioClip* c = main_.clip.get();
  return c && c->frequency() > 0 ? static_cast<float>(main_.position / c->frequency()) : 0.0f;
}

bool AudioSource::MixVoice(Voice& v, std::span<float> out, int channels, int rate, float gain) {
  AudioClip* c = v.clip.get();
  if (!c || c->samples() == 0 || channels <= 0) return false;
  const std::vector<float>& data = c->data();
  const int frames = c->samples();
  const int inChannels = c->channels();
  // Clip frames per output frame: a 22050 Hz clip at 44100 gives 0.5, so each clip frame is used
  // twice, without interpolation.
  const double step = static_cast<double>(c->frequency()) / rate;
  const size_t outFrames = out.size() / static_cast<size_t>(channels);
  for (size_t f = 0; f < outFrames; ++f) {
    if (v.position >= frames) {
      if (!v.loop) return false;
      // Subtracting instead of zeroing keeps the fraction, so a loop does not drift.
      v.position -= frames;
    }
    size_t at = static_cast<size_t>(v.position) * inChannels;
    for (int ch = 0; ch < channels; ++ch) {
      // A mono clip feeds every output channel; extra clip channels are dropped.
      float s = data[at + static_cast<size_t>(inChannels == 1 ? 0 : ch % inChannels)];
      out[f * channels + ch] += s * gain * v.gain;
    }
    v.position += step;
  }
  // A one-shot that ends exactly with the buffer is dropped now, not at the next mix.
  return v.loop || v.position < frames;
}

void AudioSource::MixInto(std::span<float> out, int channels, int rate) {
  if (main_.clip && !MixVoice(main_, out, channels, rate, volume_)) main_ = {};
  std::erase_if(shots_, [&](Voice& v) { return !MixVoice(v, out, channels, rate, volume_); });
}

void AudioSource::OnEnable() { Engine::Current().Service<AudioMixer>().Add(this); }

void AudioSource::OnDisable() {
  shots_.clear();
  if (AudioMixer* m = Engine::Current().FindService<AudioMixer>()) m->Remove(this);
}

void AudioSource::OnDestroy() {
  if (Engine* e = Engine::TryCurrent())
    if (AudioMixer* m = e->FindService<AudioMixer>()) m->Remove(this);
}

}  // namespace engine
