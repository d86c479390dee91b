/*
 * Plays a looping, silent video into a render texture shown by a raw image. Enabling the
 * component, regaining focus and resuming from pause all lead to StartPlaying, which replaces the
 * running routine with a new one. That routine waits, finds and sets up its parts, resolves the
 * file to a local URL, prepares the player and starts it. Resolve copies the video from the
 * package to persistent storage if no usable copy is there, and the resulting URL is kept for
 * later starts.
 */
#include "game/battle/ControlledVideoPlayer.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "game/battle/VideoCopy.h"

#include <algorithm>
#include <filesystem>
#include <future>

// References that are already set are kept, and empty ones are searched for on this object.
// PlayRoutine calls this again, so parts added after Awake are still found.
void ControlledVideoPlayer::Lookup() {
  if (!rawImage) rawImage = GetComponent<engine::RawImage>();
  if (!videoPlayer) videoPlayer = GetComponent<engine::VideoPlayer>();
}

void ControlledVideoPlayer::Configure() {
  engine::VideoPlayer* p = videoPlayer.get();
  if (!p) return;
  p->playOnAwake = false;
  p->isLooping = true;
  p->renderMode = engine::VideoRenderMode::RenderTexture;
  p->audioOutputMode = engine::VideoAudioOutputMode::None;
  p->waitForFirstFrame = false;
  p->skipOnDrop = false;
}

void ControlledVideoPlayer::BindTexture() {
  engine::VideoPlayer* p = videoPlayer.get();
  engine::RenderTexture* t = p ? p->targetTexture.get() : nullptr;
  if (!t) return;
  // The texture must exist before the raw image shows it. Without a target texture the method has
  // already returned and the image is untouched.
  if (!t->IsCreated()) t->Create();
  if (engine::RawImage* img = rawImage.get()) {
    img->set_texture(t);
    // The picture takes no pointer input, so touches reach the UI behind it.
    img->set_raycastTarget(false);
  }
}

void ControlledVideoPlayer::Awake() {
  Lookup();
  Configure();
  BindTexture();
}

void ControlledVideoPlayer::OnEnable() { StartPlaying(false); }

void ControlledVideoPlayer::OnDisable() {
  if (playRoutine) StopRoutine(playRoutine);
  playRoutine = {};
}

void ControlledVideoPlayer::OnApplicationFocus(bool focused) {
  if (focused) StartPlaying(true);
}

void ControlledVideoPlayer::OnApplicationPause(bool paused) {
  // Resuming and regaining focus can both arrive; the second StartPlaying stops the first routine,
  // so the two do not run side by side.
  if (!paused) return StartPlaying(true);
  if (videoPlayer && videoPlayer->isPlaying()) videoPlayer->Pause();
}

void ControlledVideoPlayer::StartPlaying(bool restart) {
  if (!isActiveAndEnabled()) return;
  if (playRoutine) StopRoutine(playRoutine);
  playRoutine = StartRoutine(PlayRoutine(restart), "ControlledVideoPlay");
}

engine::Routine ControlledVideoPlayer::PlayRoutine(bool restart) {
  // A negative delay counts as 0 and starts without waiting.
  for (int i = 0; i < std::max(startDelayFrames, 0); ++i) co_await engine::NextFrame();
  Lookup();
  Configure();
  BindTexture();
  if (!videoPlayer) co_return;
  // Resolved once per component. A failed attempt leaves the string empty, so the next start tries
  // again.
  if (resolvedVideoUrl.empty()) {
    std::string url;
    co_await Resolve([&url](const std::string& u) { url = u; });
    resolvedVideoUrl = url;
    if (resolvedVideoUrl.empty() || !videoPlayer) co_return;
  }
  if (videoPlayer->url() != resolvedVideoUrl) {
    videoPlayer->Stop();
    videoPlayer->source = engine::VideoSource::Url;
    videoPlayer->set_url(resolvedVideoUrl);
    co_await engine::NextFrame();
    BindTexture();
  }
  // Every wait gives other code a chance to destroy the player, hence the repeated test after each
  // one.
  if (restart && videoPlayer) {
    videoPlayer->Stop();
    co_await engine::NextFrame();
    BindTexture();
  }
  if (!videoPlayer) co_return;
  videoPlayer->Prepare();
  // With the default of 120 this waits at most 120 frames, then falls through to Play even if
  // preparation has not finished. A limit of 0 or less is raised to 1.
  for (int waited = 0; waited < std::max(prepareTimeoutFrames, 1) && videoPlayer && !videoPlayer->isPrepared();
       ++waited)
    co_await engine::NextFrame();
  if (videoPlayer) videoPlayer->Play();
}

// Calls done exactly once on each path, with a file URL on success or an empty string on failure.
engine::Routine ControlledVideoPlayer::Resolve(std::function<void(const std::string&)> done) {
  if (videoRelativePath.empty()) {
    done({});
    co_return;
  }
  std::string dir = engine::Application::persistentDataPath();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += "Video";
  // Only the file name is kept: "Video/city.mp4" becomes city.mp4 inside the Video folder. Two
  // videos with the same file name in different package folders would share one copy.
  std::string target = dir + "/" + std::filesystem::path(videoRelativePath).filename().string();
  std::error_code ec;
  // An empty file does not count as a copy. The test of ec is needed because file_size returns a
  // huge value on failure, which would pass the > 0 check.
  if (std::filesystem::exists(target, ec) && std::filesystem::file_size(target, ec) > 0 && !ec) {
    done("file://" + target);
    co_return;
  }
  engine::fs::CreateDirectories(dir);
  std::string source = engine::Application::packageContentPath() + "/" + videoRelativePath;
  auto request = engine::WebRequest::Get(source.find("://") == std::string::npos ? "file://" + source : source);
  co_await request->Send();
  if (request->isNetworkError() || request->isHttpError()) {
    engine::Log::Error("Load controlled video failed:" + source + " error:" + request->error());
    done({});
    co_return;
  }
  // Off the main thread: videos are large.
  auto written = std::async(std::launch::async, [target, data = request->bytes()] {
    std::string error;
    return WriteVideoCopy(target, data, &error) ? std::string() : error;
  });
  // The task owns its copy of the bytes, so the request can be released before the write ends.
  request.reset();
  // Polls once per check with a zero wait, so the main thread is not blocked and the get below
  // returns at once.
  co_await engine::Until([&] { return written.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  const std::string writeError = written.get();
  if (!writeError.empty()) {
    engine::Log::Error("Write controlled video failed:" + target + " error:" + writeError);
    done({});
    co_return;
  }
  done(std::filesystem::exists(target, ec) ? "file://" + target : std::string());
}
