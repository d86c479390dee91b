/*
 * Exposes VideoPlayer and its events to scripts. The player has its own event type, so this code
 * has its own handle, VideoEvent, in place of ScriptEvent, though both store handlers as
 * ScriptHandler. Reading an event property builds a handle from the player, a member pointer and a
 * name; AddListener and RemoveListener then find the real event through Get. Scripts can add and
 * remove handlers, but this handle offers no way to fire or clear an event.
 */
#include "engine/media/VideoPlayer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine::script {
namespace {

// An event of a video player for scripts: handlers fn(player) or
// fn(self, player), plus the error text for errorReceived.
template <class... A>
struct VideoEvent {
  using E = VideoPlayer::Event<A...>;
  // Held weakly: a script may keep the handle after the player is gone, and Get then raises an
  // error.
  Ref<VideoPlayer> owner;
  E VideoPlayer::*member = nullptr;
  // Not owned, and copied as a pointer into each handler for its error messages, so it must be a
  // string literal or live as long.
  const char* name = "";
  E& Get() const {
    VideoPlayer* p = owner.get();
    if (!p) throw std::runtime_error(std::string(name) + ": the object has been destroyed");
    return p->*member;
  }
};

// Each argument list A... makes a separate C++ type and therefore needs its own script class name.
// The player is passed ahead of A..., and ScriptHandler puts a non-nil self before both.
template <class... A>
void BindVideoEvent(ScriptVM& vm, std::string_view scriptName, std::string_view description) {
  using Ev = VideoEvent<A...>;
  using Fn = std::function<void(VideoPlayer*, A...)>;
  auto same = [](const std::shared_ptr<ScriptFunction>& fn, const ScriptValue& self) {
    // Captures both arguments by reference, so the predicate is good only for the RemoveIf call it
    // is passed to and must not be stored.
    return [&fn, &self](const Fn& f) {
      // target returns null when the function holds some other type, so handlers added from C++
      // never match and stay in place.
      const ScriptHandler* h = f.template target<ScriptHandler>();
      return h && h->Same(*fn, self);
    };
  };
  vm.Class<Ev>(scriptName)
      .Doc(description)
      .Method("AddListener",
              [same](const Ev& e, std::shared_ptr<ScriptFunction> fn, ScriptValue self) {
                // Has to come before the comparison, which dereferences fn.
                if (!fn) throw std::invalid_argument(std::string(e.name) + ": a handler must be a function");
                auto& event = e.Get();
                // Removing first means that adding the same fn and self twice leaves one handler.
                // It must also precede Add, which moves both values away.
                event.RemoveIf(same(fn, self));
                event.Add(ScriptHandler{std::move(fn), std::move(self), e.name});
              })
      .Method("RemoveListener", [same](const Ev& e, std::shared_ptr<ScriptFunction> fn, ScriptValue self) {
        if (!fn) throw std::invalid_argument(std::string(e.name) + ": a handler must be a function");
        // RemoveIf gives a count, so the script gets true only if something was removed.
        return e.Get().RemoveIf(same(fn, self)) > 0;
      });
}

// A... is deduced from the member pointer, so each event property gets the matching handle type
// without naming it. Two reads give two handles to the same event.
template <class... A>
std::shared_ptr<VideoEvent<A...>> VideoEventOf(VideoPlayer& p, VideoPlayer::Event<A...> VideoPlayer::*member,
                                               const char* name) {
  auto e = std::make_shared<VideoEvent<A...>>();
  e->owner = Ref<VideoPlayer>(&p);
  e->member = member;
  e->name = name;
  return e;
}

}  // namespace

void BindVideoPlayer(ScriptVM& vm) {
  // The event classes are registered before the player class whose properties return them.
  BindVideoEvent<>(vm, "Engine.VideoEvent", "A video player's event: handlers fn(player) or fn(self, player).");
  BindVideoEvent<const std::string&>(
      vm, "Engine.VideoErrorEvent",
      "A video player's error: handlers fn(player, message) or fn(self, player, message).");
  using P = VideoPlayer;
  // Playback state such as isPlaying, frame and time has getters only; scripts steer playback
  // through Prepare, Play, Pause and Stop. The options bound as fields are written directly, with
  // no setter run.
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
      .Method("Stop", &P::Stop)
      .Property("prepareCompleted",
                [](P& p) { return VideoEventOf(p, &P::prepareCompleted, "VideoPlayer.prepareCompleted"); })
      .Property("started", [](P& p) { return VideoEventOf(p, &P::started, "VideoPlayer.started"); })
      .Property("loopPointReached",
                [](P& p) { return VideoEventOf(p, &P::loopPointReached, "VideoPlayer.loopPointReached"); })
      .Property("seekCompleted", [](P& p) { return VideoEventOf(p, &P::seekCompleted, "VideoPlayer.seekCompleted"); })
      .Property("errorReceived", [](P& p) { return VideoEventOf(p, &P::errorReceived, "VideoPlayer.errorReceived"); });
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
