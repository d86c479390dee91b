#include "engine/media/MediaTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"

namespace engine {
namespace {

// An enumeration field that rejects numbers naming no value (a bad value for
// the loader) instead of storing an enumerator the player does not know.
template <class E>
std::pair<FieldSetter, FieldKind> EnumField(E VideoPlayer::*member, E last) {
  return {[member, last](Component& c, const nlohmann::json& j, SceneContext&) {
            int v = IntegerFieldValue<int>(j);
            if (v < 0 || v > static_cast<int>(last)) throw std::out_of_range("no value " + j.dump());
            static_cast<VideoPlayer&>(c).*member = static_cast<E>(v);
          },
          FieldKind::Integer("integer 0.." + std::to_string(static_cast<int>(last)))};
}

}  // namespace

void RegisterMediaTypes(ComponentRegistry& r) {
  r.Register<AudioSource>().Field("loop", &AudioSource::set_loop).Field("volume", &AudioSource::set_volume);
  // Fields are set before the player wakes, so playOnAwake starts the url given.
  r.Register<VideoPlayer>()
      .Field("source", EnumField(&VideoPlayer::source, VideoSource::Url))
      .Field("url", &VideoPlayer::set_url)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Field("renderMode", EnumField(&VideoPlayer::renderMode, VideoRenderMode::MaterialOverride))
      .Field("targetMaterialRenderer", &VideoPlayer::targetMaterialRenderer)
      .Field("targetMaterialProperty", &VideoPlayer::targetMaterialProperty)
      .Field("targetTexture", &VideoPlayer::targetTexture)
      .Field("audioOutputMode", EnumField(&VideoPlayer::audioOutputMode, VideoAudioOutputMode::Direct))
      .Field("waitForFirstFrame", &VideoPlayer::waitForFirstFrame)
      .Field("skipOnDrop", &VideoPlayer::skipOnDrop)
      .Field("sendFrameReadyEvents", &VideoPlayer::sendFrameReadyEvents);
}

}  // namespace engine
