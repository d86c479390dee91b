#pragma once
// UiSystem: the UI's per-engine machinery, created on first use. It keeps the
// enabled canvases, queues the graphics and layouts that need rebuilding and
// rebuilds them once per frame (after LateUpdate), and hands injected input to
// the event system at the start of every frame.

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/ui/UiInput.h"

#include <vector>

namespace engine {

class Canvas;
class CanvasScaler;
class Graphic;
class RectTransform;

class UiSystem final : public EngineService {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  // The current engine's UI system, created when missing.
  static UiSystem& Current();
  // The current engine's UI system, or null when there is none.
  static UiSystem* Find();

  void RegisterCanvas(Canvas* canvas);
  void UnregisterCanvas(Canvas* canvas);
  void RegisterScaler(CanvasScaler* scaler);
  void UnregisterScaler(CanvasScaler* scaler);
  // Enabled root canvases, in draw order (first drawn first).
  std::vector<Canvas*> RootCanvasesInDrawOrder() const;
  // Active and enabled graphics below canvas in draw order (nested canvases
  // included, in hierarchy order).
  static void CollectGraphics(Canvas* canvas, std::vector<Graphic*>& out);

  void MarkGraphicForRebuild(Graphic* graphic);
  void MarkLayoutForRebuild(RectTransform* layoutRoot);
  // Scalers, layouts, then graphics; then the canvases' draw order. The frame
  // loop calls this after LateUpdate; tests and tools may call it any time.
  void PerformUpdate();
  size_t pendingGraphicCount() const { return graphicQueue_.size(); }
  // Numbers the graphics of every canvas in draw order (their depth) if the
  // hierarchy may have changed since the last numbering.
  void UpdateDrawOrder();

  void QueueInput(const UiInputEvent& e) { inputQueue_.push_back(e); }
  // Hands the queued input to the event system.
  void ProcessInput();

  // The frame's pointer state (see UiInput).
  bool downThisFrame = false;
  bool upThisFrame = false;
  bool held = false;
  Vector2 position;

 private:
  Engine& engine_;
  int earlyHook_ = 0;
  int lateHook_ = 0;
  std::vector<Canvas*> canvases_;
  std::vector<CanvasScaler*> scalers_;
  std::vector<Ref<Graphic>> graphicQueue_;
  std::vector<Ref<RectTransform>> layoutQueue_;
  std::vector<UiInputEvent> inputQueue_;
  bool orderDirty_ = true;
};

}  // namespace engine
