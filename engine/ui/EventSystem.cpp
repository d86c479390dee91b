/*
 * Turns raw input events into handler calls, keeping one PointerEventData per pointer id between
 * events. Process updates the pointer's position, raycasts to find the topmost graphic, then runs
 * either the press step or the move and drag steps, with the release step last. Those steps share
 * the pointer's press, drag and hover fields, so their order decides which events a handler sees.
 * Navigation, text and the per-frame update bypass the raycast and go to the selected object.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtil.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {
namespace {

// A function-local static is built on first use, so it does not depend on the initialization order
// of other globals. The order is that of enabling, which makes the back element the current
// system.
std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// Returns the nearest object that is a or an ancestor of a and also b or an ancestor of b. For
// Panel/A and Panel/B that is Panel; separate trees or a null argument give null.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  for (GameObject* x = a; x; x = x->parent())
    for (GameObject* y = b; y; y = y->parent())
      if (x == y) return x;
  return nullptr;
}

}  // namespace

GameObject* BaseEventData::selectedObject() const {
  return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
}

EventSystem* EventSystem::current() {
  auto& s = Systems();
  return s.empty() ? nullptr : s.back();
}

void EventSystem::OnEnable() { Systems().push_back(this); }

void EventSystem::OnDisable() {
  // Removed before the exit callbacks run, so a handler that asks for current() no longer gets
  // this system. The selection is left as it is.
  std::erase(Systems(), this);
  // Pointers end where they are: nothing stays pressed or hovered.
  for (auto& [id, p] : pointers_) HandleEnterExit(*p, nullptr);
  pointers_.clear();
}

// A selection made before Start wins over the configured first one.
void EventSystem::Start() {
  if (firstSelected_ && !selected_) SetSelectedGameObject(firstSelected_.get());
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  // A handler that changes the selection from within OnDeselect or OnSelect would recurse; such
  // nested calls are dropped.
  if (selecting_) return;
  if (go == selected_.get()) return;
  selecting_ = true;
  BaseEventData data(this);
  if (GameObject* old = selected_.get())
    EventDispatch::Execute<DeselectHandler>(old, data, &DeselectHandler::OnDeselect);
  // Switched between the two callbacks: OnDeselect still reads the old object as selected,
  // OnSelect already reads the new one.
  selected_ = go;
  if (go) EventDispatch::Execute<SelectHandler>(go, data, &SelectHandler::OnSelect);
  selecting_ = false;
}

void EventSystem::RaycastAll(Vector2 sp, std::vector<RaycastResult>& out) const {
  out.clear();
  if (!UiSystem::Find()) return;
  auto canvases = UiSystem::Current().RootCanvasesInDrawOrder();
  std::vector<Graphic*> graphics;
  // Canvases and graphics both come in draw order, so walking both backwards yields the topmost
  // hit first.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    Camera* cam = canvas->eventCamera();
    // A point outside the camera's viewport cannot hit its canvases. A canvas without an event
    // camera skips this test.
    if (cam && !cam->pixelRect().Contains(sp)) continue;
    graphics.clear();
    UiSystem::CollectGraphics(canvas, graphics);
    // The decrement sits in the condition because i is unsigned: three graphics visit 2, 1, 0, and
    // an empty list ends at once without wrapping.
    for (size_t i = graphics.size(); i-- > 0;) {
      Graphic* g = graphics[i];
      if (!g->Raycast(sp, cam)) continue;
      RaycastResult r;
      r.gameObject = g->gameObject();
      r.graphic = g;
      // An index within this canvas's list, so depths from different canvases are not comparable.
      r.depth = static_cast<int>(i);
      r.sortingOrder = canvas->sortingOrder();
      r.screenPosition = sp;
      Vector3 world;
      if (RectUtil::ScreenPointToWorldPointInRectangle(g->rectTransform(), sp, cam, world)) {
        r.worldPosition = world;
        if (cam) r.distance = Vector3::Distance(cam->transform()->position(), world);
      }
      out.push_back(std::move(r));
    }
  }
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  PointerEventData* p = GetPointerData(pointerId);
  return p && p->pointerEnter;
}

PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

// Creates the data on first use and keeps it until OnDisable, which lets lastPress and clickTime
// carry over from one press to the next.
PointerEventData& EventSystem::Pointer(int id) {
  auto& slot = pointers_[id];
  if (!slot) {
    slot = std::make_unique<PointerEventData>(this);
    slot->pointerId = id;
  }
  return *slot;
}

void EventSystem::Raycast(PointerEventData& p) {
  std::vector<RaycastResult> hits;
  RaycastAll(p.position, hits);
  // A miss stores an empty result, so the previous hit does not linger as the hover object.
  p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

// Moves the hover state to target, sending exits before enters. A null target means the pointer
// has left everything.
void EventSystem::HandleEnterExit(PointerEventData& p, GameObject* target) {
  GameObject* old = p.pointerEnter.get();
  if (!target || !old) {
    // Leaving everything (or entering from nothing): exit all hovered.
    for (auto it = p.hovered.rbegin(); it != p.hovered.rend(); ++it)
      if (GameObject* h = it->get())
        EventDispatch::Execute<PointerExitHandler>(h, p, &PointerExitHandler::OnPointerExit);
    p.hovered.clear();
    p.pointerEnter.reset();
    if (!target) return;
  }
  if (p.pointerEnter.get() == target) return;
  // Ancestors shared by the old and new targets stay hovered and get no event. From Panel/A to
  // Panel/B, A exits and B enters; from A up to Panel, A exits and nothing enters.
  GameObject* root = CommonRoot(p.pointerEnter.get(), target);
  if (GameObject* prev = p.pointerEnter.get()) {
    for (GameObject* g = prev; g && g != root; g = g->parent()) {
      EventDispatch::Execute<PointerExitHandler>(g, p, &PointerExitHandler::OnPointerExit);
      std::erase_if(p.hovered, [&](const Ref<GameObject>& r) { return r.get() == g; });
    }
  }
  p.pointerEnter = target;
  // The path is collected before the first callback, so a handler that reparents objects does not
  // change which ones are entered.
  std::vector<GameObject*> entering;
  for (GameObject* g = target; g && g != root; g = g->parent()) entering.push_back(g);
  for (GameObject* g : entering) {
    EventDispatch::Execute<PointerEnterHandler>(g, p, &PointerEnterHandler::OnPointerEnter);
    p.hovered.emplace_back(g);
  }
}

void EventSystem::ProcessMove(PointerEventData& p) {
  bool touch = p.pointerId >= 0;
  // A touch pressed on empty space has neither a press nor a drag object, but ProcessDown has set
  // eligibleForClick, so it still counts as pressed.
  bool pressed = static_cast<bool>(p.pointerPress) || static_cast<bool>(p.pointerDrag) || p.eligibleForClick;
  if (touch && !pressed) return;
  HandleEnterExit(p, p.hoverObject());
}

void EventSystem::ProcessDrag(PointerEventData& p) {
  GameObject* drag = p.pointerDrag.get();
  if (!drag || !p.IsPointerMoving()) return;
  if (!p.dragging) {
    float threshold = static_cast<float>(pixelDragThreshold);
    // Squares are compared to avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64
    // = 100 and starts the drag. A handler that clears useDragThreshold starts it on the first
    // movement.
    if (!p.useDragThreshold || (p.pressPosition - p.position).sqrMagnitude() >= threshold * threshold) {
      EventDispatch::Execute<BeginDragHandler>(drag, p, &BeginDragHandler::OnBeginDrag);
      p.dragging = true;
    }
  }
  if (!p.dragging) return;
  // A drag that began on another object takes the press away from it.
  if (GameObject* press = p.pointerPress.get(); press && press != drag) {
    EventDispatch::Execute<PointerUpHandler>(press, p, &PointerUpHandler::OnPointerUp);
    // Without this the release could still be taken for a click. When the pressed and dragged
    // objects are the same, the press is kept.
    p.eligibleForClick = false;
    p.pointerPress.reset();
    p.rawPointerPress.reset();
  }
  // Read again because the callbacks above may have cleared pointerDrag. The move that begins a
  // drag also delivers its first OnDrag.
  if (GameObject* d = p.pointerDrag.get()) EventDispatch::Execute<DragHandler>(d, p, &DragHandler::OnDrag);
}

void EventSystem::ProcessDown(PointerEventData& p) {
  GameObject* hit = p.hoverObject();
  p.eligibleForClick = true;
  p.delta = {};
  p.dragging = false;
  p.useDragThreshold = true;
  p.pressPosition = p.position;
  p.pointerPressRaycast = p.pointerCurrentRaycast;

  // Pressing elsewhere than the selection clears it.
  if (EventDispatch::GetEventHandler<SelectHandler>(hit) != selected_.get()) SetSelectedGameObject(nullptr);
  if (p.pointerId >= 0) HandleEnterExit(p, hit);

  // The down handler runs before pointerPress and clickCount are updated, so it still reads their
  // earlier values.
  GameObject* press = EventDispatch::ExecuteHierarchy<PointerDownHandler>(hit, p, &PointerDownHandler::OnPointerDown);
  if (!press) press = EventDispatch::GetEventHandler<PointerClickHandler>(hit);
  float now = Time::unscaledTime();
  // Measured from press to press on the same object: presses at 1.0, 1.2 and 1.6 s count 1, 2, 1,
  // since the last gap is 0.4 s.
  if (press && press == p.lastPress.get() && now - p.clickTime < 0.3f) {
    ++p.clickCount;
  } else {
    p.clickCount = 1;
  }
  p.clickTime = now;
  p.pointerPress = press;
  p.rawPointerPress = hit;
  // Resolved separately from the press, so a pressed button inside a draggable list has the button
  // as pointerPress and the list as pointerDrag.
  p.pointerDrag = EventDispatch::GetEventHandler<DragHandler>(hit);
  if (GameObject* d = p.pointerDrag.get())
    EventDispatch::Execute<InitializePotentialDragHandler>(d, p,
                                                           &InitializePotentialDragHandler::OnInitializePotentialDrag);
}

// Sends up first, then click or drop, then end-drag. The drag fields are cleared last because the
// drop and end-drag handlers may read them.
void EventSystem::ProcessUp(PointerEventData& p) {
  GameObject* hit = p.hoverObject();
  if (GameObject* press = p.pointerPress.get())
    EventDispatch::Execute<PointerUpHandler>(press, p, &PointerUpHandler::OnPointerUp);
  GameObject* clickHandler = EventDispatch::GetEventHandler<PointerClickHandler>(hit);
  GameObject* press = p.pointerPress.get();
  if (press && press == clickHandler && p.eligibleForClick) {
    EventDispatch::Execute<PointerClickHandler>(press, p, &PointerClickHandler::OnPointerClick);
  } else if (p.pointerDrag && p.dragging) {
    EventDispatch::ExecuteHierarchy<DropHandler>(hit, p, &DropHandler::OnDrop);
  }
  p.eligibleForClick = false;
  // Saved before the reset so that the next ProcessDown can recognise a repeated press.
  p.lastPress = p.pointerPress;
  p.pointerPress.reset();
  p.rawPointerPress.reset();
  if (GameObject* d = p.pointerDrag.get(); d && p.dragging)
    EventDispatch::Execute<EndDragHandler>(d, p, &EndDragHandler::OnEndDrag);
  p.dragging = false;
  p.pointerDrag.reset();
  if (p.pointerId >= 0) {
    // A lifted touch hovers nothing, while a mouse goes on hovering what is under it.
    HandleEnterExit(p, nullptr);
  } else {
    HandleEnterExit(p, hit);
  }
}

void EventSystem::Process(const UiInputEvent& e) {
  using Kind = UiInputEvent::Kind;
  switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up: {
      PointerEventData& p = Pointer(e.pointerId);
      p.delta = e.position - p.position;
      p.position = e.position;
      p.scrollDelta = {};
      p.used = false;
      Raycast(p);
      if (e.kind == Kind::Down) {
        ProcessDown(p);
      } else {
        ProcessMove(p);
        ProcessDrag(p);
        // The release runs the move and drag steps first, so a final jump past the threshold still
        // begins a drag before it ends.
        if (e.kind == Kind::Up) ProcessUp(p);
      }
      break;
    }
    case Kind::Scroll: {
      PointerEventData& p = Pointer(-1);
      p.delta = e.position - p.position;
      p.position = e.position;
      p.scrollDelta = e.scrollDelta;
      Raycast(p);
      ProcessMove(p);
      EventDispatch::ExecuteHierarchy<ScrollHandler>(p.hoverObject(), p, &ScrollHandler::OnScroll);
      break;
    }
    case Kind::Navigate:
    case Kind::Submit:
    case Kind::Cancel: {
      GameObject* sel = selected_.get();
      if (!sendNavigationEvents || !sel) break;
      if (e.kind == Kind::Navigate) {
        AxisEventData data(this);
        data.moveDir = e.direction;
        // Indexed by the integer value of the direction, so the rows must keep the enumerators'
        // order: value 0 gives (-1, 0), value 1 gives (0, 1).
        static const Vector2 kVectors[] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {0, 0}};
        data.moveVector = kVectors[static_cast<int>(e.direction)];
        EventDispatch::Execute<MoveHandler>(sel, data, &MoveHandler::OnMove);
      } else if (e.kind == Kind::Submit) {
        BaseEventData data(this);
        EventDispatch::Execute<SubmitHandler>(sel, data, &SubmitHandler::OnSubmit);
      } else {
        BaseEventData data(this);
        EventDispatch::Execute<CancelHandler>(sel, data, &CancelHandler::OnCancel);
      }
      break;
    }
    case Kind::Text: {
      // Keyboard text reaches the focused field only, whatever the
      // navigation setting.
      GameObject* sel = selected_.get();
      if (InputField* field = sel ? sel->GetComponent<InputField>() : nullptr) field->ProcessText(e.text);
      break;
    }
  }
}

void EventSystem::Tick() {
  if (GameObject* sel = selected_.get()) {
    BaseEventData data(this);
    EventDispatch::Execute<UpdateSelectedHandler>(sel, data, &UpdateSelectedHandler::OnUpdateSelected);
  }
}

}  // namespace engine
