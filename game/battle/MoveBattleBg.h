/*
 * Moves the background tiles while Moving is set and holds the state of the scene video, one entry
 * per slot in parallel arrays. StartMove must supply the distances and speed, which start at 0.
 * Video requests enter through ApplySceneVideo; the private handlers answer the players' events
 * and work on the same arrays.
 */
#pragma once
// MoveBattleBg: the battle scene's endless background. Two strips of two tiles
// scroll left and jump back by twice their spacing; ChangeMoveBg swaps the
// strip pictures and keeps the draw order backdrop < scene video < bottom strip.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/SpriteRenderer.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class MoveBattleBg final : public engine::Behaviour {
  ENGINE_TYPE(MoveBattleBg)

 public:
  void Update() override;
  void OnDestroy() override;

  void StartMove(float d01, float d02, float s);
  void EndMove() { Moving = false; }
  void ChangeMoveBg(engine::Transform* topBgTr, engine::Transform* bottomBgTr);
  void ApplySceneLayerOrder();

  bool Moving = false;
  float speed = 0;
  // Spacing of ground01 and ground02; distance02 is that of ground03 and ground04. A tile wraps
  // when its x falls to minus this value.
  float distance01 = 0;
  float distance02 = 0;
  // Empty until the first change, so the first successful ChangeMoveBg does the full work whatever
  // the names are.
  std::optional<std::string> currentTopBgName, currentBottomBgName;

  // Looked up by name on first use and kept while the object exists.
  engine::Transform* groundTr01() { return Child(_groundTr01, "ground01"); }
  engine::Transform* groundTr02() { return Child(_groundTr02, "ground02"); }
  engine::Transform* groundTr03() { return Child(_groundTr03, "ground03"); }
  engine::Transform* groundTr04() { return Child(_groundTr04, "ground04"); }
  engine::Transform* vxbgTr();
  // The top strip is tiles 03 and 04 and the bottom strip 01 and 02, against the order of the
  // numbers.
  engine::SpriteRenderer* groundTopSprite01() { return SpriteOf(_groundTopSprite01, groundTr03()); }
  engine::SpriteRenderer* groundTopSprite02() { return SpriteOf(_groundTopSprite02, groundTr04()); }
  engine::SpriteRenderer* groundBottomSprite01() { return SpriteOf(_groundBottomSprite01, groundTr01()); }
  engine::SpriteRenderer* groundBottomSprite02() { return SpriteOf(_groundBottomSprite02, groundTr02()); }
  engine::SpriteRenderer* vxbgSprite() { return SpriteOf(_vxbgSprite, vxbgTr()); }

  // Size of the per-slot arrays; one index means the same scene in each.
  static constexpr int kSlots = 3;
  std::array<engine::Ref<engine::VideoPlayer>, kSlots> sceneVideoPlayers;
  std::array<engine::Ref<engine::SpriteRenderer>, kSlots> sceneVideoRenderers;
  // Set by the first frame of the slot's URL and cleared when the URL changes, so a ready slot can
  // be shown at once.
  std::array<bool, kSlots> sceneVideoReady{};
  // Local file path once the copy exists; empty until then, and after a failed copy.
  std::array<std::string, kSlots> sceneVideoUrls;
  // True while one routine copies the slot's file; others wait for it to clear.
  std::array<bool, kSlots> sceneVideoPreparing{};
  int32_t currentSceneVideoIndex = -1;
  // Goes up on each switch or stop. A routine applies its result only if this still equals the
  // number it was given.
  int32_t sceneVideoSwitchVersion = 0;

  void ApplySceneVideo(const std::string& topName);
  void StopSceneVideo();
  void EnsureSceneVideoLayer();
  void HideInactiveSceneVideos(int activeIndex);
  void ConfigureVideoPlayer(engine::VideoPlayer* player, engine::SpriteRenderer* renderer);
  engine::Routine PrepareSceneVideoUrl(int videoIndex, int version);
  engine::Routine ResolveSceneVideoUrl(int index, std::function<void(const std::string&)> callback);
  void ApplySceneVideoUrl(int videoIndex, int version);
  engine::Routine ShowSceneVideoAfterRender(int index, int version);

  static std::string GetVideoState(const engine::VideoPlayer* player);
  static std::string GetUrlFileState(const std::string& url);
  static std::string GetPathFileState(const std::string& path);
  static std::string GetVideoCacheDir();
  static int GetSceneVideoIndex(const std::string& topName);
  static std::string GetSceneVideoFileName(int index);

 private:
  void OnSceneVideoPrepared(engine::VideoPlayer* player);
  void OnSceneVideoFrameReady(engine::VideoPlayer* player, long long frameIdx);
  void OnSceneVideoError(engine::VideoPlayer* player, const std::string& message);
  void OnSceneVideoSeekCompleted(engine::VideoPlayer* player);
  void OnSceneVideoLoopPointReached(engine::VideoPlayer* player);
  int SlotOf(const engine::VideoPlayer* player) const;
  void Unsubscribe(int slot);

  // Subscriptions per slot: error, seek, loop point, prepared, frame ready.
  struct Subscriptions {
    // Ids returned by Add, needed for Remove; 0 means not subscribed.
    int error = 0, seek = 0, loop = 0, prepared = 0, frame = 0;
  };
  std::array<Subscriptions, kSlots> subscriptions_{};

  engine::Transform* Child(engine::Ref<engine::Transform>& slot, const char* name);
  static engine::SpriteRenderer* SpriteOf(engine::Ref<engine::SpriteRenderer>& slot, engine::Transform* tr);
  static void Scroll(engine::Transform* tile, float step, float distance);

  engine::Ref<engine::Transform> _groundTr01, _groundTr02, _groundTr03, _groundTr04, _vxbgTr;
  engine::Ref<engine::SpriteRenderer> _groundTopSprite01, _groundTopSprite02, _groundBottomSprite01,
      _groundBottomSprite02, _vxbgSprite;
};
