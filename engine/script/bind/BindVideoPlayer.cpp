#include "engine/media/VideoPlayer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindVideoPlayer(ScriptVM& vm) {
  using P = VideoPlayer;
  vm.Class<P>("Engine.VideoPlayer")
      .Doc("Plays a video into a texture or a material.")
      .Base<Behaviour>()
      .Property("url", &P::url, &P::set_url)
      .Field("source", &P::source)
      .Field("playOnAwake", &P::playOnAwake)
      .Field("isLooping", &P::isLooping)
      .Field("renderMode", &P::renderMode)
      .Field("targetMaterialRenderer", &P::targetMaterialRenderer)
      .Field("targetMaterialProperty", &P::targetMaterialProperty)
      .Field("targetTexture", &P::targetTexture)
      .Field("audioOutputMode", &P::audioOutputMode)
      .Field("waitForFirstFrame", &P::waitForFirstFrame)
      .Field("skipOnDrop", &P::skipOnDrop)
      .Field("sendFrameReadyEvents", &P::sendFrameReadyEvents)
      .Property("isPrepared", &P::isPrepared)
      .Property("isPlaying", &P::isPlaying)
      .Property("isPaused", &P::isPaused)
      .Property("frame", &P::frame)
      .Property("frameCount", &P::frameCount)
      .Property("time", &P::time)
      .Property("length", &P::length)
      .Property("width", &P::width)
      .Property("height", &P::height)
      .Property("texture", &P::texture)
      .Method("Prepare", &P::Prepare)
      .Method("Play", &P::Play)
      .Method("Pause", &P::Pause)
      .Method("Stop", &P::Stop);
  vm.Enum<VideoSource>("Engine.VideoSource").Value("VideoClip", VideoSource::VideoClip).Value("Url", VideoSource::Url);
  vm.Enum<VideoRenderMode>("Engine.VideoRenderMode")
      .Value("CameraFarPlane", VideoRenderMode::CameraFarPlane)
      .Value("CameraNearPlane", VideoRenderMode::CameraNearPlane)
      .Value("RenderTexture", VideoRenderMode::RenderTexture)
      .Value("MaterialOverride", VideoRenderMode::MaterialOverride);
  vm.Enum<VideoAudioOutputMode>("Engine.VideoAudioOutputMode")
      .Value("None", VideoAudioOutputMode::None)
      .Value("AudioSource", VideoAudioOutputMode::AudioSource)
      .Value("Direct", VideoAudioOutputMode::Direct);
}

}  // namespace engine::script
