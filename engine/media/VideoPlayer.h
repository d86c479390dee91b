#pragma once
// VideoPlayer: plays a video file into a texture on the engine clock. A
// worker thread opens and decodes the file a few frames ahead into pooled
// buffers; the main thread presents the frames that are due in Update and
// raises the events there. Silent: the audio output is always none.
//
//   player->url = path; player->Prepare();  // prepareCompleted once the first frame is decoded
//   player->Play();                          // started, then frameReady per frame shown
//   ...                                      // loopPointReached at the end (and each loop)
//
// A missing or undecodable file raises errorReceived with the reason; the
// player then stays unprepared.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class VideoSource { VideoClip = 0, Url = 1 };
enum class VideoRenderMode { CameraFarPlane = 0, CameraNearPlane = 1, RenderTexture = 2, MaterialOverride = 3 };
enum class VideoAudioOutputMode { None = 0, AudioSource = 1, Direct = 2 };

class VideoPlayer final : public Behaviour {
  ENGINE_TYPE(VideoPlayer)

 public:
  // Handlers of one event, called on the main thread in subscription order; a
  // handler may unsubscribe (itself or another) while being called.
  template <class... A>
  class Event {
   public:
    int Add(std::function<void(VideoPlayer*, A...)> fn) {
      handlers_.push_back({next_, std::move(fn)});
      return next_++;
    }
    void Remove(int id) {
      for (auto& h : handlers_)
        if (h.id == id) h.fn = nullptr;
    }
    // Removes the handlers pred(handler) accepts (safe while raising); returns how many.
    template <class P>
    int RemoveIf(P pred) {
      int n = 0;
      for (auto& h : handlers_)
        if (h.fn && pred(h.fn)) h.fn = nullptr, ++n;
      return n;
    }
    bool empty() const {
      for (auto& h : handlers_)
        if (h.fn) return false;
      return true;
    }
    void Raise(VideoPlayer* p, A... args) {
      for (size_t i = 0; i < handlers_.size(); ++i)
        if (auto fn = handlers_[i].fn) fn(p, args...);
      std::erase_if(handlers_, [](const H& h) { return !h.fn; });
    }

   private:
    struct H {
      int id;
      std::function<void(VideoPlayer*, A...)> fn;
    };
    std::vector<H> handlers_;
    int next_ = 1;
  };

  VideoPlayer();
  ~VideoPlayer() override;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Prepare();
  void Play();
  void Pause();
  // Ends playback and decoding; the next Play prepares again from the start.
  void Stop();

  const std::string& url() const { return url_; }
  // A new URL stops what is playing.
  void set_url(std::string url);

  VideoSource source = VideoSource::Url;
  bool playOnAwake = true;
  bool isLooping = false;
  VideoRenderMode renderMode = VideoRenderMode::MaterialOverride;
  Ref<Renderer> targetMaterialRenderer;
  std::string targetMaterialProperty = "_MainTex";
  Ref<RenderTexture> targetTexture;
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::None;
  bool waitForFirstFrame = true;
  bool skipOnDrop = true;
  bool sendFrameReadyEvents = false;

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  // Index within the clip of the frame shown, -1 before the first.
  long long frame() const { return frameInPass_; }
  // Frames shown since Play, every pass counted.
  long long framesShown() const { return frame_ + 1; }
  // Seconds into the current pass of the clip.
  double time() const { return clock_ - loopBase_; }
  long long frameCount() const { return frameCount_; }
  double length() const { return duration_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The texture frames are drawn into: the target texture, or the player's
  // own texture for the material override.
  Texture* texture() const;

  Event<> prepareCompleted;
  Event<> started;
  Event<long long> frameReady;
  Event<const std::string&> errorReceived;
  Event<> seekCompleted;
  Event<> loopPointReached;

 private:
  struct Worker;
  void StartWorker();
  void StopWorker();
  void Present(std::vector<Color32>& pixels);
  RenderTexture* Target();

  std::string url_;
  std::unique_ptr<Worker> worker_;
  std::unique_ptr<RenderTexture> ownTexture_;
  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool startedRaised_ = false;
  bool failed_ = false;
  long long frame_ = -1;
  long long frameInPass_ = -1;
  double clock_ = 0;
  double loopBase_ = 0;
  double duration_ = 0;
  long long frameCount_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
