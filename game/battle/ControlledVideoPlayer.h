#pragma once
// ControlledVideoPlayer: plays one packaged video into the render texture of a
// raw image on a UI panel. The file is copied out of the package once; play
// starts a few frames after the component is enabled, waits a bounded number
// of frames for preparation, and restarts when the app comes back.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeName.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/RawImage.h"

#include <functional>
#include <string>

class ControlledVideoPlayer final : public engine::Behaviour {
  ENGINE_TYPE(ControlledVideoPlayer)

 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

  int32_t startDelayFrames = 1;
  int32_t prepareTimeoutFrames = 120;
  std::string videoRelativePath = "Video/city.mp4";
  engine::Ref<engine::RawImage> rawImage;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::RoutineHandle playRoutine;
  std::string resolvedVideoUrl;

 private:
  void Lookup();
  void Configure();
  void BindTexture();
  void StartPlaying(bool restart);
  engine::Routine PlayRoutine(bool restart);
  engine::Routine Resolve(std::function<void(const std::string&)> done);
};
