/*
 * Runs the per-frame UI work from two engine hooks. Early in the frame ProcessInput drains the
 * input queue, refreshes the polled pointer fields and feeds the event system. Late in the frame
 * PerformUpdate applies scalers, then canvas placement, then queued layouts, then queued graphics,
 * so that graphics dirtied by a layout are rebuilt in the same update. Draw depths are numbered
 * separately, when UpdateDrawOrder is called after an update.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeCast.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  earlyHook_ = engine.AddFrameHook(FramePhase::EarlyUpdate, [this] { ProcessInput(); });
  lateHook_ = engine.AddFrameHook(FramePhase::PostLateUpdate, [this] { PerformUpdate(); });
}

UiSystem::~UiSystem() {
  // Both hooks capture this and must not outlive it.
  engine_.RemoveFrameHook(earlyHook_);
  engine_.RemoveFrameHook(lateHook_);
}

UiSystem& UiSystem::Current() { return Engine::Current().Service<UiSystem>(); }

UiSystem* UiSystem::Find() {
  Engine* e = Engine::TryCurrent();
  return e ? e->FindService<UiSystem>() : nullptr;
}

void UiSystem::RegisterCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::UnregisterCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }

void UiSystem::RegisterScaler(CanvasScaler* scaler) {
  if (std::find(scalers_.begin(), scalers_.end(), scaler) == scalers_.end()) scalers_.push_back(scaler);
}

void UiSystem::UnregisterScaler(CanvasScaler* scaler) { std::erase(scalers_, scaler); }

std::vector<Canvas*> UiSystem::RootCanvasesInDrawOrder() const {
  std::vector<Canvas*> roots;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  // Camera and world canvases draw under overlay ones; then by camera depth
  // and sorting order. The sort is stable, so equal keys keep enabling order.
  auto key = [](const Canvas* c) {
    // A canvas without an event camera ranks as overlay, which also keeps the next line from
    // reading a null camera. A camera canvas at depth 5 gets (0, 5, order) and so sorts before an
    // overlay's (1, 0, order).
    bool overlay = c->renderMode() == RenderMode::ScreenSpaceOverlay || !c->eventCamera();
    float camDepth = overlay ? 0 : c->eventCamera()->depth;
    return std::make_tuple(overlay ? 1 : 0, camDepth, c->sortingOrder());
  };
  std::stable_sort(roots.begin(), roots.end(), [&](const Canvas* a, const Canvas* b) { return key(a) < key(b); });
  return roots;
}

namespace {
void Collect(const GameObject& go, const Canvas* root, std::vector<Graphic*>& out) {
  if (!go.activeInHierarchy()) return;
  // A disabled nested canvas hides its whole subtree; the root is exempt from this test.
  if (Canvas* c = go.GetComponent<Canvas>(); c && c != root && !c->enabled()) return;
  for (const auto& comp : go.components()) {
    if (!comp || !comp->isActiveAndEnabled()) continue;
    if (auto* g = TypeCast<Graphic>(comp.get())) out.push_back(g);
  }
  // Parents precede children and earlier siblings precede later ones, which gives the later ones
  // higher depths.
  for (const auto& child : go.children()) Collect(*child, root, out);
}
}  // namespace

void UiSystem::CollectGraphics(Canvas* canvas, std::vector<Graphic*>& out) {
  if (canvas && canvas->gameObject()) Collect(*canvas->gameObject(), canvas, out);
}

void UiSystem::MarkGraphicForRebuild(Graphic* graphic) {
  if (graphic->queuedForRebuild) return;
  // The flag keeps a graphic from being queued twice without searching the queue.
  graphic->queuedForRebuild = true;
  graphicQueue_.emplace_back(graphic);
}

void UiSystem::MarkLayoutForRebuild(RectTransform* root) {
  for (const auto& r : layoutQueue_)
    if (r.get() == root) return;
  layoutQueue_.emplace_back(root);
}

void UiSystem::PerformUpdate() {
  for (size_t i = 0; i < scalers_.size(); ++i) scalers_[i]->Handle();
  for (size_t i = 0; i < canvases_.size(); ++i) canvases_[i]->UpdatePlacement();

  // Layouts may dirty graphics and other layouts; a few passes settle them.
  for (int pass = 0; pass < 4 && !layoutQueue_.empty(); ++pass) {
    // The queue is emptied before the rebuilds, so layouts they mark land in the next pass, or in
    // the next update once four passes are used up.
    auto layouts = std::move(layoutQueue_);
    layoutQueue_.clear();
    for (auto& ref : layouts)
      if (RectTransform* rt = ref.get()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  }
  auto graphics = std::move(graphicQueue_);
  graphicQueue_.clear();
  for (auto& ref : graphics) {
    if (Graphic* g = ref.get()) {
      // Cleared before Rebuild so that a graphic marked during it can queue again, for the next
      // update.
      g->queuedForRebuild = false;
      g->Rebuild();
    }
  }

  // Numbering walks every canvas; it waits until someone asks for a depth.
  orderDirty_ = true;
}

void UiSystem::UpdateDrawOrder() {
  // Depths stay as they are until PerformUpdate sets the flag again, however often this is called;
  // each root canvas counts from 0.
  if (!orderDirty_) return;
  orderDirty_ = false;
  std::vector<Graphic*> ordered;
  for (Canvas* canvas : RootCanvasesInDrawOrder()) {
    ordered.clear();
    CollectGraphics(canvas, ordered);
    for (size_t i = 0; i < ordered.size(); ++i) ordered[i]->canvasMesh()->set_absoluteDepth(static_cast<int>(i));
  }
}

void UiSystem::ProcessInput() {
  downThisFrame = false;
  upThisFrame = false;
  // Input queued by a handler goes into the emptied queue and waits for the next frame.
  auto events = std::move(inputQueue_);
  inputQueue_.clear();
  EventSystem* system = EventSystem::current();
  for (const UiInputEvent& e : events) {
    if (e.kind == UiInputEvent::Kind::Down || e.kind == UiInputEvent::Kind::Move || e.kind == UiInputEvent::Kind::Up) {
      if (e.pointerId == 0 || e.pointerId < 0) {
        position = e.position;
        if (e.kind == UiInputEvent::Kind::Down) {
          downThisFrame = true;
          held = true;
        } else if (e.kind == UiInputEvent::Kind::Up) {
          upThisFrame = true;
          held = false;
        }
      }
    }
    // Checked for every event, since handling one may disable the event system.
    if (system && system->isActiveAndEnabled()) system->Process(e);
  }
  if (system && system->isActiveAndEnabled()) system->Tick();
}

}  // namespace engine
