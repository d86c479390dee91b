/*
 * Plays a clip by letting a worker thread decode ahead while Update, on the main thread, shows the
 * frames whose time has come. Prepare starts the worker, and Update completes the preparation once
 * a first frame is queued. From then on Update advances a clock and moves due frames into the
 * texture. Pixel buffers circulate between the two threads through the Worker's queues, guarded by
 * its mutex. That mutex is released around every event, because a handler may call back into the
 * player and StopWorker needs the lock.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/core/Time.h"
#include "engine/media/VideoDecoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {
constexpr size_t kBuffers = 4;  // frames decoded ahead
}

// State shared by the two threads. stop and loop are set by the main thread; the decoder itself is
// local to Run and so belongs to the worker thread alone.
struct VideoPlayer::Worker {
  struct Frame {
    std::vector<Color32> pixels;
    double seconds = 0;
    // Marks the first frame of a repeated pass. Its timestamp restarts near 0, so Update needs
    // this to place it one clip length later.
    bool loopStart = false;
  };

  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  bool loop = false;
  // Written by the thread under the mutex, read by the main thread.
  bool opened = false;
  bool failed = false;
  bool ended = false;
  std::string error;
  int width = 0, height = 0;
  double duration = 0;
  long long count = 0;
  std::deque<Frame> ready;
  // Buffers waiting to be filled. They go from here through Run to ready, then through Present and
  // back; when none is left the worker waits, which bounds how far it decodes ahead.
  std::vector<std::vector<Color32>> spare;
  std::thread thread;

  // Thread body: takes a spare buffer, decodes into it without holding the mutex, then queues the
  // result. At the end of the clip it rewinds when looping, otherwise sleeps until told to loop or
  // stop.
  void Run(std::string path) {
    VideoDecoder decoder;
    std::string why;
    if (!decoder.Open(path, &why)) {
      std::lock_guard lock(mutex);
      failed = true;
      error = why;
      return;
    }
    {
      std::lock_guard lock(mutex);
      opened = true;
      width = decoder.width();
      height = decoder.height();
      duration = decoder.duration();
      count = decoder.frameCount();
      // The buffers start empty; Next gives each its size on first use, and later frames reuse the
      // storage.
      for (size_t i = 0; i < kBuffers; ++i) spare.emplace_back();
    }
    bool loopStart = false;
    bool any = false;
    for (;;) {
      std::vector<Color32> buffer;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stop || !spare.empty(); });
        if (stop) return;
        buffer = std::move(spare.back());
        spare.pop_back();
      }
      double seconds = 0;
      // Next returns false both at the end and on an error. An empty text afterwards is what tells
      // the end apart.
      why.clear();
      bool got = decoder.Next(buffer, &seconds, &why);
      std::unique_lock lock(mutex);
      if (got) {
        any = true;
        ready.push_back({std::move(buffer), seconds, loopStart});
        loopStart = false;
        continue;
      }
      spare.push_back(std::move(buffer));
      // An end before any frame counts as a failure too; otherwise Update would wait for a first
      // frame that never comes.
      if (!why.empty() || !any) {
        failed = true;
        error = why.empty() ? "no frames in " + path : why;
        return;
      }
      if (loop && decoder.Rewind()) {
        loopStart = true;
        continue;
      }
      ended = true;
      // Looping may be switched on before the last frame is shown.
      wake.wait(lock, [&] { return stop || (loop && ended); });
      if (stop) return;
      ended = false;
      if (!decoder.Rewind()) return;
      loopStart = true;
    }
  }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() { StopWorker(); }

void VideoPlayer::Awake() {
  if (playOnAwake && !url_.empty()) Play();
}

void VideoPlayer::OnDestroy() { StopWorker(); }

void VideoPlayer::set_url(std::string url) {
  if (url == url_) return;
  if (worker_) Stop();
  url_ = std::move(url);
}

Texture* VideoPlayer::texture() const {
  if (renderMode == VideoRenderMode::RenderTexture) return targetTexture.get();
  return ownTexture_.get();
}

// Finds the texture to draw into and creates it when needed. May return null when the caller's
// target texture is not set; Present then drops the pixels.
RenderTexture* VideoPlayer::Target() {
  if (renderMode == VideoRenderMode::RenderTexture) {
    RenderTexture* t = targetTexture.get();
    if (t && !t->IsCreated()) t->Create();
    return t;
  }
  if (!ownTexture_ || ownTexture_->width() != width_ || ownTexture_->height() != height_) {
    ownTexture_ = std::make_unique<RenderTexture>(width_, height_, 0, "VideoTexture");
    ownTexture_->Create();
  }
  // Checked for each frame, so a renderer or material swapped during playback picks up the texture
  // as well.
  if (renderMode == VideoRenderMode::MaterialOverride)
    if (Renderer* r = targetMaterialRenderer.get())
      if (Material* m = r->material(); m && m->GetTexture(targetMaterialProperty) != ownTexture_.get())
        m->SetTexture(targetMaterialProperty, ownTexture_.get());
  return ownTexture_.get();
}

void VideoPlayer::StartWorker() {
  StopWorker();
  failed_ = false;
  worker_ = std::make_unique<Worker>();
  worker_->loop = isLooping;
  Worker* w = worker_.get();
  std::string path = url_.rfind("file://", 0) == 0 ? url_.substr(7) : url_;
  // The thread holds a plain pointer to the Worker, so the Worker must outlive it; StopWorker
  // joins before it frees.
  w->thread = std::thread([w, path] { w->Run(path); });
}

// Blocks until the worker has finished the frame it is decoding. The flag is set under the mutex
// so that a worker about to wait cannot miss the wake-up.
void VideoPlayer::StopWorker() {
  if (!worker_) return;
  {
    std::lock_guard lock(worker_->mutex);
    worker_->stop = true;
  }
  worker_->wake.notify_all();
  if (worker_->thread.joinable()) worker_->thread.join();
  worker_.reset();
}

void VideoPlayer::Prepare() {
  if (preparing_ || prepared_) return;
  preparing_ = true;
  if (url_.empty()) {
    failed_ = true;
    preparing_ = false;
    errorReceived.Raise(this, "no url to play");
    return;
  }
  StartWorker();
}

void VideoPlayer::Play() {
  // Lets Play try again after an earlier failure, which has already removed the worker.
  if (failed_ && !worker_) failed_ = false;
  if (!prepared_) Prepare();
  // Prepare reports an empty URL at once, and playing_ must then stay false.
  if (failed_) return;
  playing_ = true;
  paused_ = false;
}

void VideoPlayer::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void VideoPlayer::Stop() {
  StopWorker();
  preparing_ = prepared_ = playing_ = paused_ = startedRaised_ = false;
  frame_ = frameInPass_ = -1;
  clock_ = loopBase_ = 0;
}

// Swapping avoids copying a whole picture; pixels comes back holding the texture's former storage,
// which Update returns to the spare list.
void VideoPlayer::Present(std::vector<Color32>& pixels) {
  if (RenderTexture* t = Target()) {
    if (t->width() == width_ && t->height() == height_)
      std::swap(t->pixels(), pixels);  // the old storage goes back to the pool
    else
      t->pixels().assign(pixels.begin(), pixels.end());
  }
}

void VideoPlayer::Update() {
  if (!worker_) return;
  Worker& w = *worker_;
  std::unique_lock lock(w.mutex);
  w.loop = isLooping;
  if (w.failed) {
    std::string why = w.error;
    lock.unlock();
    StopWorker();
    preparing_ = prepared_ = playing_ = false;
    failed_ = true;
    errorReceived.Raise(this, why);
    return;
  }
  if (preparing_) {
    if (!w.opened || w.ready.empty()) return;
    width_ = w.width;
    height_ = w.height;
    duration_ = w.duration;
    frameCount_ = w.count;
    preparing_ = false;
    prepared_ = true;
    lock.unlock();
    prepareCompleted.Raise(this);
    // A handler may have called Stop, which destroys the Worker that w refers to, so this is
    // checked before its mutex is locked again.
    if (!worker_ || !playing_) return;
    lock.lock();
  }
  if (!playing_) return;
  // The first playing Update leaves the clock at 0, so the time spent preparing does not skip
  // frames. Resuming from Pause takes the other branch.
  if (!startedRaised_) {
    startedRaised_ = true;
    lock.unlock();
    started.Raise(this);
    if (!worker_ || !playing_) return;
    lock.lock();
  } else {
    clock_ += Time::deltaTime();
  }
  if (isLooping && w.ended) w.wake.notify_all();
  // Shows each due frame in turn, the last one remaining visible. A 0.1 s step on a 30 fps clip
  // can show three; the bound keeps a refilling worker from prolonging the loop.
  for (size_t shown = 0; shown < kBuffers && !w.ready.empty(); ++shown) {
    Worker::Frame& f = w.ready.front();
    // With a 10 s clip in its first pass, a loopStart frame stamped 0 is due at clock 10.
    double base = f.loopStart ? loopBase_ + duration_ : loopBase_;
    if (base + f.seconds > clock_ + 1e-6) break;
    Worker::Frame frame = std::move(w.ready.front());
    w.ready.pop_front();
    lock.unlock();
    if (frame.loopStart) {
      // Moved on before the event, so time() already counts from the new pass inside the handler.
      loopBase_ += duration_;
      frameInPass_ = -1;
      loopPointReached.Raise(this);
      if (!worker_ || !playing_) return;
    }
    Present(frame.pixels);
    ++frame_;
    ++frameInPass_;
    lock.lock();
    w.spare.push_back(std::move(frame.pixels));
    w.wake.notify_all();
    if (sendFrameReadyEvents) {
      lock.unlock();
      frameReady.Raise(this, frameInPass_);
      if (!worker_ || !playing_) return;
      lock.lock();
    }
  }
  // The last frame stays up for its full time: a 10 s clip ends when the clock reaches 10, not
  // when the queue runs dry.
  if (w.ended && w.ready.empty() && !isLooping && clock_ >= loopBase_ + duration_ - 1e-6) {
    lock.unlock();
    playing_ = false;
    loopPointReached.Raise(this);
  }
}

}  // namespace engine
