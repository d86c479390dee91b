/*
 * Registers audio clips and the component that plays them. Clip, loop and volume go through a
 * getter and a setter, while isPlaying and time have only a getter.
 */
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindAudioSource(ScriptVM& vm) {
  vm.Class<AudioClip>("Engine.AudioClip").Doc("Sound to play.").Base<Object>();
  vm.Class<AudioSource>("Engine.AudioSource")
      .Doc("Plays audio clips.")
      .Base<Behaviour>()
      .Property("clip", &AudioSource::clip, &AudioSource::set_clip)
      .Property("loop", &AudioSource::loop, &AudioSource::set_loop)
      .Property("volume", &AudioSource::volume, &AudioSource::set_volume)
      .Property("isPlaying", &AudioSource::isPlaying)
      .Property("time", &AudioSource::time)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("PlayOneShot", [](AudioSource& s, AudioClip* clip, std::optional<float> volumeScale) {
        // A lambda makes the volume optional for scripts: PlayOneShot(clip) plays at scale 1,
        // PlayOneShot(clip, 0.5) at half.
        s.PlayOneShot(clip, volumeScale.value_or(1.0f));
      });
}

}  // namespace engine::script
