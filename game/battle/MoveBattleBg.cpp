/*
 * Scrolls the battle background tiles, swaps their sprites when the scene changes, and plays a
 * looping video over the backdrop for scenes that have one. ChangeMoveBg is the entry for a scene
 * change: it sets the sprites and layer order, then passes the top sprite object's name to
 * ApplySceneVideo. Each video slot has its own player, renderer, cached path and ready flag, and
 * goes through copy, prepare, first frame and reveal. A version number, raised on every switch or
 * stop, lets routines that were waiting notice that their scene is no longer wanted.
 */
#include "game/battle/MoveBattleBg.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/web/WebRequest.h"
#include "game/battle/VideoCopy.h"

#include <filesystem>
#include <future>

using engine::SpriteRenderer;
using engine::Transform;
using engine::Vector3;

// Finds the child on first use and keeps it in the slot. If the object is destroyed and the Ref
// goes empty, the next call searches again; the result is null when there is no such child.
Transform* MoveBattleBg::Child(engine::Ref<Transform>& slot, const char* name) {
  if (!slot) slot = transform()->Find(name);
  return slot.get();
}

// Unlike the ground tiles, the backdrop is looked up under this object's parent, so it does not
// move with this transform.
Transform* MoveBattleBg::vxbgTr() {
  if (!_vxbgTr)
    if (Transform* parent = transform()->parent()) _vxbgTr = parent->Find("vxbg");
  return _vxbgTr.get();
}

SpriteRenderer* MoveBattleBg::SpriteOf(engine::Ref<SpriteRenderer>& slot, Transform* tr) {
  if (!slot && tr) slot = tr->gameObject()->GetComponent<SpriteRenderer>();
  return slot.get();
}

// The first distance belongs to tiles 01 and 02, the second to tiles 03 and 04. Speed is in local
// units per second, since Update multiplies it by the frame time.
void MoveBattleBg::StartMove(float d01, float d02, float s) {
  distance01 = d01;
  distance02 = d02;
  speed = s;
  Moving = true;
}

void MoveBattleBg::Scroll(Transform* tile, float step, float distance) {
  if (!tile) return;
  // Along the tile's own x axis.
  Vector3 p = tile->localPosition() + tile->localRotation() * Vector3(-step, 0, 0);
  // The wrap adds the full width of the pair instead of resetting to a fixed place, so the
  // overshoot is kept and the gap between two tiles does not drift. With distance 10, a tile at
  // -9.9 and a step of 0.2 it reaches -10.1 and goes to 9.9. There is one wrap per call, which
  // presumes a step smaller than the pair's width.
  if (p.x <= -distance) p.x += 2 * distance;
  tile->set_localPosition(p);
}

void MoveBattleBg::Update() {
  if (!Moving) return;
  float step = speed * engine::Time::deltaTime();
  Scroll(groundTr01(), step, distance01);
  Scroll(groundTr02(), step, distance01);
  Scroll(groundTr03(), step, distance02);
  Scroll(groundTr04(), step, distance02);
}

// All arguments are checked before anything is changed, so a failed call logs an error and leaves
// the present scene as it was.
void MoveBattleBg::ChangeMoveBg(Transform* topBgTr, Transform* bottomBgTr) {
  if (!topBgTr) return engine::Log::Error("topBgTr is null");
  if (!bottomBgTr) return engine::Log::Error("bottomBgTr is null");
  auto* topSprite = topBgTr->gameObject()->GetComponent<SpriteRenderer>();
  if (!topSprite) return engine::Log::Error("topSprite is null");
  auto* bottomSprite = bottomBgTr->gameObject()->GetComponent<SpriteRenderer>();
  if (!bottomSprite) return engine::Log::Error("bottomSprite is null");

  const std::string& topName = topBgTr->gameObject()->name();
  const std::string& bottomName = bottomBgTr->gameObject()->name();
  // For an unchanged pair the sprites are left alone, but the video is applied again: that resumes
  // a paused one and retries a file that could not be resolved before.
  if (currentTopBgName == topName && currentBottomBgName == bottomName) return ApplySceneVideo(topName);

  currentTopBgName = topName;
  currentBottomBgName = bottomName;
  engine::Sprite* top = topSprite->sprite();
  if (auto* r = groundTopSprite01()) r->set_sprite(top);
  if (auto* r = groundTopSprite02()) r->set_sprite(top);
  if (SpriteRenderer* bg = vxbgSprite()) {
    bg->set_enabled(true);
    bg->set_sprite(top);
    // The material's main texture is set along with the sprite so that the two agree; a missing
    // sprite clears it.
    if (engine::Material* m = bg->material()) m->set_mainTexture(top ? top->texture() : nullptr);
  }
  if (auto* r = groundBottomSprite01()) r->set_sprite(bottomSprite->sprite());
  if (auto* r = groundBottomSprite02()) r->set_sprite(bottomSprite->sprite());
  ApplySceneLayerOrder();
  ApplySceneVideo(topName);
}

// Stacks everything relative to the backdrop on its sorting layer. With the backdrop at order 5,
// the videos get 6 and the bottom ground tiles 7, so a video covers the backdrop but not the
// ground.
void MoveBattleBg::ApplySceneLayerOrder() {
  SpriteRenderer* bg = vxbgSprite();
  if (!bg) return;
  int order = bg->sortingOrder();
  int layer = bg->sortingLayerID();
  for (SpriteRenderer* r : {groundBottomSprite01(), groundBottomSprite02()}) {
    if (!r) continue;
    r->set_sortingLayerID(layer);
    r->set_sortingOrder(order + 2);
  }
  for (auto& r : sceneVideoRenderers) {
    if (!r) continue;
    r->set_sortingLayerID(layer);
    r->set_sortingOrder(order + 1);
  }
}

// ---- Scene video --------------------------------------------------------

using engine::Log;
using engine::VideoPlayer;

namespace {

// Adds a slash only where one is lacking: "/a" and "/a/" joined with "b" both give "/a/b". An
// empty directory yields the bare name.
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

const char* SourceName(engine::VideoSource s) { return s == engine::VideoSource::Url ? "Url" : "VideoClip"; }

const char* RenderModeName(engine::VideoRenderMode m) {
  switch (m) {
    case engine::VideoRenderMode::CameraFarPlane: return "CameraFarPlane";
    case engine::VideoRenderMode::CameraNearPlane: return "CameraNearPlane";
    case engine::VideoRenderMode::RenderTexture: return "RenderTexture";
    case engine::VideoRenderMode::MaterialOverride: return "MaterialOverride";
  }
  return "?";
}

}  // namespace

// Maps the top sprite object's name to a video slot. Any other name gives -1, which
// ApplySceneVideo treats as a scene without video. The order must match the file list in
// GetSceneVideoFileName.
int MoveBattleBg::GetSceneVideoIndex(const std::string& topName) {
  if (topName == "top01") return 0;
  if (topName == "top02") return 1;
  if (topName == "top03") return 2;
  return -1;
}

std::string MoveBattleBg::GetSceneVideoFileName(int index) {
  static const char* kFiles[kSlots] = {"BattleScene_Taoyuan.mp4", "BattleScene_Longgong.mp4",
                                       "BattleScene_Huoyanshan.mp4"};
  // An index outside the list gives an empty name, which ResolveSceneVideoUrl reports as a
  // failure.
  return index >= 0 && index < kSlots ? kFiles[index] : std::string();
}

std::string MoveBattleBg::GetVideoState(const VideoPlayer* p) {
  if (!p) return "<null>";
  const engine::Renderer* r = p->targetMaterialRenderer.get();
  return fmt::format(
      "source={0},url={1},prepared={2},playing={3},paused={4},frame={5},time={6},frameCount={7},renderMode={8},"
      "renderer={9}",
      SourceName(p->source), p->url(), p->isPrepared(), p->isPlaying(), p->isPaused(), p->frame(), p->time(),
      p->frameCount(), RenderModeName(p->renderMode), r ? r->gameObject()->name() : std::string("<null>"));
}

std::string MoveBattleBg::GetUrlFileState(const std::string& url) {
  if (url.empty()) return "<empty>";
  std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  return GetPathFileState(path);
}

// Makes text for the log. File system exceptions are caught and put into that text, so a failed
// diagnosis does not interrupt the playback code calling it. A missing file has length -1.
std::string MoveBattleBg::GetPathFileState(const std::string& path) {
  if (path.empty()) return "<empty>";
  try {
    bool exists = std::filesystem::exists(path);
    long long length = exists ? static_cast<long long>(std::filesystem::file_size(path)) : -1;
    return fmt::format("path={0},exists={1},length={2}", path, exists, length);
  } catch (const std::exception& e) {
    return fmt::format("path={0},exception={1}", path, e.what());
  }
}

std::string MoveBattleBg::GetVideoCacheDir() {
  const engine::Device& device = engine::Engine::Current().device();
  if (device.isAndroid()) {
    // The app's internal files directory (what getFilesDir() answers).
    std::string files = Join(device.privateStoragePath(), "files");
    std::error_code ec;
    // The directory may not exist yet. If it cannot be created, the error is logged and the
    // persistent data path below is used instead.
    std::filesystem::create_directories(files, ec);
    if (!ec) return Join(files, "Video");
    Log::Error("[VIDEO] BattleScene getFilesDir failed:" + ec.message());
  }
  return Join(engine::Application::persistentDataPath(), "Video");
}

// Player events deliver only the player pointer; this maps it back to its slot. A null or unknown
// player gives -1, on which the handlers that change state return early.
int MoveBattleBg::SlotOf(const VideoPlayer* player) const {
  for (int i = 0; i < kSlots; ++i)
    if (player && sceneVideoPlayers[static_cast<size_t>(i)].get() == player) return i;
  return -1;
}

void MoveBattleBg::ApplySceneVideo(const std::string& topName) {
  int slot = GetSceneVideoIndex(topName);
  bool hasBackdrop = vxbgSprite() != nullptr;
  Log::Info(
      fmt::format("[VIDEO_DIAG] BattleScene ApplySceneVideo topName:{0} videoIndex:{1} vxbg:{2} switchVersion:{3}",
                  topName, slot, hasBackdrop, sceneVideoSwitchVersion));
  // Without a video for this name, or without a backdrop to copy the placement from, any running
  // video is put away and the plain backdrop shown.
  if (slot < 0 || !hasBackdrop) return StopSceneVideo();
  EnsureSceneVideoLayer();
  HideInactiveSceneVideos(slot);
  currentSceneVideoIndex = slot;
  // Routines started below carry this number. If a routine holds 3 and another switch raises the
  // counter to 4, it may still store its path but no longer touches the screen.
  int v = ++sceneVideoSwitchVersion;
  size_t i = static_cast<size_t>(slot);
  ConfigureVideoPlayer(sceneVideoPlayers[i].get(), sceneVideoRenderers[i].get());
  // First use of this slot: the path must be resolved, which can take many frames. The video
  // renderer is hidden meanwhile, so the backdrop sprite stays in view.
  if (sceneVideoUrls[i].empty()) {
    if (sceneVideoRenderers[i]) sceneVideoRenderers[i]->set_enabled(false);
    StartRoutine(PrepareSceneVideoUrl(slot, v), "PrepareSceneVideoUrl");
  } else {
    ApplySceneVideoUrl(slot, v);
  }
}

void MoveBattleBg::StopSceneVideo() {
  // Raised here too, so that a copy or reveal still in progress cannot bring the video back after
  // the stop.
  ++sceneVideoSwitchVersion;
  for (size_t i = 0; i < kSlots; ++i) {
    if (sceneVideoRenderers[i]) sceneVideoRenderers[i]->set_enabled(false);
    // Pausing instead of stopping keeps the player prepared, so a slot that is marked ready can
    // resume without preparing again.
    if (sceneVideoPlayers[i]) sceneVideoPlayers[i]->Pause();
  }
  currentSceneVideoIndex = -1;
  if (SpriteRenderer* bg = vxbgSprite()) bg->set_enabled(true);
}

// Creates the object of each slot whose player is absent; existing ones are kept, so repeated
// calls add nothing. The new object sits beside the backdrop with the same placement, layer and
// sprite, and starts hidden.
void MoveBattleBg::EnsureSceneVideoLayer() {
  SpriteRenderer* bg = vxbgSprite();
  if (!bg) return;
  Transform* bgTr = bg->transform();
  for (size_t i = 0; i < kSlots; ++i) {
    if (sceneVideoPlayers[i]) continue;
    // Names count from 1: slot 0 becomes SceneVideo_01.
    auto* go = engine::GameObject::Create(fmt::format("SceneVideo_{:02}", i + 1), bgTr->parent());
    go->transform()->set_localPosition(bgTr->localPosition());
    go->transform()->set_localRotation(bgTr->localRotation());
    go->transform()->set_localScale(bgTr->localScale());
    go->set_layer(bg->gameObject()->layer());
    auto* r = go->AddComponent<SpriteRenderer>();
    r->set_sprite(bg->sprite());
    r->set_sharedMaterial(bg->sharedMaterial());
    r->material();  // its own copy: the video texture goes into it
    r->set_sortingLayerID(bg->sortingLayerID());
    r->set_sortingOrder(bg->sortingOrder() + 1);
    r->set_enabled(false);
    auto* player = go->AddComponent<VideoPlayer>();
    player->playOnAwake = false;
    // Both must be stored before ConfigureVideoPlayer runs, because it finds the slot by searching
    // sceneVideoPlayers. Otherwise it would get -1 and return before attaching the event handlers.
    sceneVideoRenderers[i] = r;
    sceneVideoPlayers[i] = player;
    ConfigureVideoPlayer(player, r);
  }
  // Done on every call, since the backdrop's layer or order may differ from when the objects were
  // made.
  ApplySceneLayerOrder();
}

void MoveBattleBg::HideInactiveSceneVideos(int active) {
  for (int i = 0; i < kSlots; ++i) {
    if (i == active) continue;
    size_t s = static_cast<size_t>(i);
    if (sceneVideoRenderers[s]) sceneVideoRenderers[s]->set_enabled(false);
    if (sceneVideoPlayers[s] && sceneVideoPlayers[s]->isPlaying()) sceneVideoPlayers[s]->Pause();
  }
}

// May be called any number of times for the same player; ApplySceneVideo and ApplySceneVideoUrl
// both do so.
void MoveBattleBg::ConfigureVideoPlayer(VideoPlayer* player, SpriteRenderer* renderer) {
  if (!player) return;
  player->source = engine::VideoSource::Url;
  player->playOnAwake = false;
  player->isLooping = true;
  player->renderMode = engine::VideoRenderMode::MaterialOverride;
  player->targetMaterialRenderer = renderer;
  player->targetMaterialProperty = "_MainTex";
  player->audioOutputMode = engine::VideoAudioOutputMode::None;
  player->waitForFirstFrame = false;
  player->skipOnDrop = false;
  // The video is revealed by the first frame event, so these events have to be switched on.
  player->sendFrameReadyEvents = true;
  int slot = SlotOf(player);
  if (slot < 0) return;
  Subscriptions& s = subscriptions_[static_cast<size_t>(slot)];
  // Old handlers are removed by their stored ids before new ones are added, so each event keeps a
  // single handler however often this runs.
  player->errorReceived.Remove(s.error);
  player->seekCompleted.Remove(s.seek);
  player->loopPointReached.Remove(s.loop);
  s.error = player->errorReceived.Add([this](VideoPlayer* p, const std::string& m) { OnSceneVideoError(p, m); });
  s.seek = player->seekCompleted.Add([this](VideoPlayer* p) { OnSceneVideoSeekCompleted(p); });
  s.loop = player->loopPointReached.Add([this](VideoPlayer* p) { OnSceneVideoLoopPointReached(p); });
}

// Calls back exactly once on each path, with a plain file path or, on failure, an empty string. An
// existing copy is used directly; otherwise the file is fetched from the package and written to
// the cache directory.
engine::Routine MoveBattleBg::ResolveSceneVideoUrl(int index, std::function<void(const std::string&)> callback) {
  std::string name = GetSceneVideoFileName(index);
  if (name.empty()) {
    callback({});
    co_return;
  }
  std::string dir = GetVideoCacheDir();
  std::string target = Join(dir, name);
  std::error_code ec;
  // An empty file is treated as no copy and fetched again. The check of ec rejects the huge value
  // file_size returns when it fails.
  if (std::filesystem::exists(target, ec) && std::filesystem::file_size(target, ec) > 0 && !ec) {
    Log::Info(fmt::format("[VIDEO_DIAG] BattleScene use cached file index:{0} file:{1} state:{2}", index, target,
                          GetPathFileState(target)));
    callback(target);
    co_return;
  }
  engine::fs::CreateDirectories(dir);
  std::string source = Join(engine::Application::packageContentPath(), "Video/" + name);
  Log::Info(
      fmt::format("[VIDEO_DIAG] BattleScene copy source index:{0} source:{1} target:{2} sourceState:{3} "
                  "targetState:{4}",
                  index, source, target, GetUrlFileState(source), GetPathFileState(target)));
  // A package on disk is read through a file URL; an archive already has its scheme.
  std::unique_ptr<engine::WebRequest> request =
      engine::WebRequest::Get(source.find("://") == std::string::npos ? "file://" + source : source);
  co_await request->Send();
  bool netError = request->isNetworkError(), httpError = request->isHttpError();
  // For the log: -1 means the request failed without a body, which sets it apart from a successful
  // download of 0 bytes.
  long long received =
      request->bytes().empty() && (netError || httpError) ? -1 : static_cast<long long>(request->downloadedBytes());
  Log::Info(
      fmt::format("[VIDEO_DIAG] BattleScene copy result index:{0} source:{1} networkError:{2} httpError:{3} "
                  "responseCode:{4} error:{5} bytes:{6}",
                  index, source, netError, httpError, request->responseCode(), request->error(), received));
  if (netError || httpError) {
    Log::Error("Load battle scene video failed:" + source + " error:" + request->error());
    request.reset();
    callback({});
    co_return;
  }
  // Scene videos are megabytes: written off the main thread.
  std::string bytes = request->bytes();
  // Released as soon as the bytes are copied out, so the download buffer is not held during the
  // write.
  request.reset();
  auto written = std::async(std::launch::async, [target, data = std::move(bytes)] {
    std::string error;
    return WriteVideoCopy(target, data, &error) ? std::string() : error;
  });
  // Checks without blocking, so frames go on while the file is written.
  co_await engine::Until([&] { return written.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  const std::string writeError = written.get();
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene copied index:{0} bytes:{1} targetState:{2}", index, received,
                        GetPathFileState(target)));
  if (!writeError.empty()) Log::Error("Write battle scene video failed:" + target + " error:" + writeError);
  // A path is handed out only if the write reported no error and the file is really there.
  bool exists = writeError.empty() && std::filesystem::exists(target, ec);
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene resolve done index:{0} finalUrl:{1} targetState:{2}", index,
                        exists ? target : std::string(), GetPathFileState(target)));
  callback(exists ? target : std::string());
}

// Makes sure one routine per slot does the copying. The first sets the preparing flag and resolves
// the path; later ones wait for the flag to clear. There is no wait between testing and setting
// the flag, so two routines cannot both become the first.
engine::Routine MoveBattleBg::PrepareSceneVideoUrl(int slot, int v) {
  size_t i = static_cast<size_t>(slot);
  if (!sceneVideoPreparing[i]) {
    sceneVideoPreparing[i] = true;
    std::string path;
    co_await ResolveSceneVideoUrl(slot, [&path](const std::string& p) { path = p; });
    // Cleared before the result is checked, so that a failure also releases the waiting routines
    // and a later switch can try again.
    sceneVideoPreparing[i] = false;
    if (path.empty()) {
      Log::Error("[VIDEO] BattleScene url is empty index:" + std::to_string(slot));
      co_return;
    }
    // Stored even if the scene has changed meanwhile, so the next visit skips the copy.
    sceneVideoUrls[i] = path;
    Log::Info(fmt::format("[VIDEO_DIAG] BattleScene url ready index:{0} version:{1} url:{2} fileState:{3}", slot, v,
                          path, GetPathFileState(path)));
    if (v == sceneVideoSwitchVersion && slot == currentSceneVideoIndex) ApplySceneVideoUrl(slot, v);
    co_return;
  }
  while (sceneVideoPreparing[i]) co_await engine::NextFrame();
  // Covers leaving and returning during a copy. Say top01 starts with version 1, top02 raises it
  // to 2 and top01 again to 3: the first routine finishes with the stale 1 and applies nothing,
  // while the one waiting here holds 3 and shows the video. An empty path means the copy failed.
  if (v == sceneVideoSwitchVersion && slot == currentSceneVideoIndex && !sceneVideoUrls[i].empty())
    ApplySceneVideoUrl(slot, v);
}

void MoveBattleBg::ApplySceneVideoUrl(int slot, int v) {
  size_t i = static_cast<size_t>(slot);
  VideoPlayer* player = sceneVideoPlayers[i].get();
  SpriteRenderer* renderer = sceneVideoRenderers[i].get();
  if (!player || !renderer) return;
  ConfigureVideoPlayer(player, renderer);
  // Setting a new path makes the earlier ready state worthless, so the flag is cleared and the
  // renderer hidden before the player is stopped and given the path.
  if (player->url() != sceneVideoUrls[i]) {
    sceneVideoReady[i] = false;
    renderer->set_enabled(false);
    player->Stop();
    player->source = engine::VideoSource::Url;
    player->set_url(sceneVideoUrls[i]);
    Log::Info(fmt::format("[VIDEO_DIAG] BattleScene set url index:{0} version:{1} state:{2} fileState:{3}", slot, v,
                          GetVideoState(player), GetUrlFileState(player->url())));
  }
  // A first frame has been seen for this path, so the renderer can be shown at once and a paused
  // player resumes where it was.
  if (sceneVideoReady[i]) {
    renderer->set_enabled(true);
    if (!player->isPlaying()) {
      player->Play();
      Log::Info(fmt::format("[VIDEO_DIAG] BattleScene resume play index:{0} state:{1}", slot, GetVideoState(player)));
    }
    return;
  }
  // Kept hidden until a frame has been drawn, so the backdrop and not an empty picture is seen
  // while preparing.
  renderer->set_enabled(false);
  Subscriptions& s = subscriptions_[i];
  player->prepareCompleted.Remove(s.prepared);
  player->frameReady.Remove(s.frame);
  // Both handlers are attached before Prepare is called, so that neither event can be missed.
  s.prepared = player->prepareCompleted.Add([this](VideoPlayer* p) { OnSceneVideoPrepared(p); });
  s.frame = player->frameReady.Add([this](VideoPlayer* p, long long f) { OnSceneVideoFrameReady(p, f); });
  player->Prepare();
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene Prepare called index:{0} version:{1} state:{2} fileState:{3}", slot,
                        v, GetVideoState(player), GetUrlFileState(player->url())));
}

void MoveBattleBg::OnSceneVideoPrepared(VideoPlayer* player) {
  int slot = SlotOf(player);
  if (slot < 0) return;
  // Starts playing while the renderer is still hidden, because the reveal waits for a frame to
  // arrive. This also happens if the scene has changed; the first frame handler then pauses the
  // player.
  player->Play();
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene prepareCompleted index:{0} state:{1} fileState:{2}", slot,
                        GetVideoState(player), GetUrlFileState(player->url())));
}

void MoveBattleBg::OnSceneVideoFrameReady(VideoPlayer* player, long long frameIdx) {
  int slot = SlotOf(player);
  if (slot < 0) return;
  size_t i = static_cast<size_t>(slot);
  // Marked even if the slot is no longer current, so a later return to this scene can show it
  // without preparing.
  sceneVideoReady[i] = true;
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene frameReady index:{0} frameIdx:{1} state:{2}", slot, frameIdx,
                        GetVideoState(player)));
  // One frame is enough. Without removal the handler would run for every frame and start a new
  // reveal routine each time.
  player->frameReady.Remove(subscriptions_[i].frame);
  subscriptions_[i].frame = 0;
  // Uses the present version and not the one from when preparation began: the scene may have been
  // left and entered again since, and the slot being current is what counts.
  if (slot == currentSceneVideoIndex && sceneVideoRenderers[i])
    StartRoutine(ShowSceneVideoAfterRender(slot, sceneVideoSwitchVersion), "ShowSceneVideoAfterRender");
  else
    player->Pause();
}

// Logs and changes no state: flags, renderer and current slot stay as they are. It accepts a null
// player, and an unknown one is logged with index -1.
void MoveBattleBg::OnSceneVideoError(VideoPlayer* player, const std::string& message) {
  Log::Error(fmt::format("[VIDEO_DIAG] BattleScene error index:{0} message:{1} state:{2} fileState:{3}", SlotOf(player),
                         message, GetVideoState(player),
                         player ? GetUrlFileState(player->url()) : std::string("<null>")));
}

void MoveBattleBg::OnSceneVideoSeekCompleted(VideoPlayer* player) {
  int slot = SlotOf(player);
  if (slot < 0) return;
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene seekCompleted index:{0} state:{1}", slot, GetVideoState(player)));
}

void MoveBattleBg::OnSceneVideoLoopPointReached(VideoPlayer* player) {
  int slot = SlotOf(player);
  if (slot < 0) return;
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene loopPointReached index:{0} state:{1}", slot, GetVideoState(player)));
}

// Holds the reveal back until the frame that delivered the picture has ended and another has
// begun, so the renderer is not switched on before the video texture is in place.
engine::Routine MoveBattleBg::ShowSceneVideoAfterRender(int slot, int v) {
  co_await engine::EndOfFrame();
  co_await engine::NextFrame();
  size_t i = static_cast<size_t>(slot);
  SpriteRenderer* renderer = sceneVideoRenderers[i].get();
  VideoPlayer* player = sceneVideoPlayers[i].get();
  // Scene, objects and playback may all have changed during the two waits, so each is checked
  // again before anything is shown.
  if (v != sceneVideoSwitchVersion || slot != currentSceneVideoIndex || !renderer || !player || !player->isPlaying())
    co_return;
  renderer->set_enabled(true);
  Log::Info(fmt::format("[VIDEO_DIAG] BattleScene renderer enabled index:{0} state:{1}", slot, GetVideoState(player)));
}

// Removes the slot's five handlers and resets the stored ids. If the player is already gone there
// is nothing to detach from.
void MoveBattleBg::Unsubscribe(int slot) {
  size_t i = static_cast<size_t>(slot);
  VideoPlayer* p = sceneVideoPlayers[i].get();
  if (!p) return;
  Subscriptions& s = subscriptions_[i];
  p->errorReceived.Remove(s.error);
  p->seekCompleted.Remove(s.seek);
  p->loopPointReached.Remove(s.loop);
  p->prepareCompleted.Remove(s.prepared);
  p->frameReady.Remove(s.frame);
  s = {};
}

// The handlers capture a raw this, and the players sit on objects beside this one that can outlive
// it. Detaching keeps a later event from calling into a destroyed component.
void MoveBattleBg::OnDestroy() {
  for (int i = 0; i < kSlots; ++i) Unsubscribe(i);
}
