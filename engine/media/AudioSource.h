#pragma once
// AudioSource: plays a clip into the engine's mixer. Play starts the source's
// clip from its beginning (looping when loop is set); PlayOneShot plays another
// clip once over whatever the source already plays. Disabling the component
// (or deactivating its object) silences everything it plays and drops the
// one-shots; enabling it again resumes the source's own clip where it stopped,
// when it was playing. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/media/AudioClip.h"

#include <span>
#include <vector>

namespace engine {

class AudioSource final : public Behaviour {
  ENGINE_TYPE(AudioSource)

 public:
  AudioSource() = default;

  AudioClip* clip() const { return clip_.get(); }
  // Changing the clip stops the one playing.
  void set_clip(AudioClip* clip);
  bool loop() const { return loop_; }
  void set_loop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  void set_volume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

  // Starts the clip from its start; nothing without a clip or while disabled.
  void Play();
  void Stop();
  // Plays clip once on top of the source's clip; nothing while disabled.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  // The source's own clip is playing (one-shots do not count); a disabled
  // source plays nothing, though it resumes when enabled.
  bool isPlaying() const { return main_.clip.get() != nullptr && isActiveAndEnabled(); }
  // One-shots still sounding.
  int oneShotCount() const { return static_cast<int>(shots_.size()); }
  // Seconds into the source's own clip.
  float time() const;

  // Mixer side: adds frames of this source at rate into out (interleaved by
  // channels), advancing every voice. Voices that end are dropped.
  void MixInto(std::span<float> out, int channels, int rate);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Voice {
    Ref<AudioClip> clip;
    double position = 0;  // in clip frames
    bool loop = false;
    float gain = 1;
  };
  // Mixes one voice; false once it has ended.
  static bool MixVoice(Voice& v, std::span<float> out, int channels, int rate, float gain);

  Ref<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  Voice main_;  // kept while disabled, so enabling resumes it
  std::vector<Voice> shots_;
};

}  // namespace engine
