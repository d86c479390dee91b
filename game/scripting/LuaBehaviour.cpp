/*
 * Connects a game object to the script table of the same name: lifecycle events become calls to
 * functions of that table, and UI events become calls to script functions handed in by
 * registration. Awake has to find the table first, since every lifecycle call looks its function
 * up there and does nothing without it. Registrations capture the function in a listener on the
 * target object, and most also record it in buttons_, which ClearClick walks to release the
 * functions.
 */
#include "game/scripting/LuaBehaviour.h"

#include "engine/core/Log.h"
#include "engine/scroll/ScrollList.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "game/audio/MusicManager.h"
#include "game/scripting/LuaManager.h"
#include "game/ui/components/ClickTriggerListener.h"
#include "game/ui/components/EventTriggerListener.h"

#include <fmt/format.h>

namespace LuaFramework {
namespace {
using engine::GameObject;
using engine::Ref;
using Func = LuaBehaviour::Func;
bool Live(const Func& f) { return f && f->live(); }
}  // namespace

// Returns string literals, so the click listeners can keep the bare pointer for as long as they
// exist. Any value other than 0 or 1, negatives included, gives the last clip.
const char* LuaBehaviour::ButtonSound(int sound) {
  switch (sound) {
    case 0: return "普通按键音";
    case 1: return "返回按键音";
    default: return "标签页按键音";
  }
}

void LuaBehaviour::Awake() {
  LuaManager* lua = GetLuaManager();
  if (!lua) return;
  _table = lua->GetTable(gameObject()->name());
  if (!_table.live()) return;
  // Both fields are set before the script's Awake runs, so that function can already read them
  // from its table.
  _table.RawSet("transform", transform());
  _table.RawSet("gameObject", gameObject());
  if (auto awake = GetLuaFunction("Awake")) awake.Call(gameObject());
}

void LuaBehaviour::Start() {
  if (auto start = GetLuaFunction("Start")) start.Call(gameObject());
}

void LuaBehaviour::OnEnable() { CallBehaviourFunction("OnEnable"); }

void LuaBehaviour::OnDisable() { CallBehaviourFunction("OnDisable"); }

void LuaBehaviour::OnDestroy() {
  // Forgotten, not released: only ClearClick gives the functions back.
  buttons_.clear();
  // Has to run before the table is released: GetLuaFunction returns an empty function once the
  // table is not live, and the script would miss its OnDestroy.
  CallBehaviourFunction("OnDestroy");
  if (_table.live()) _table.Release();
  engine::Log::Info("~" + gameObject()->name() + " was destroy!");
}

// A lookup that throws is logged and becomes an empty function, the same result as having no live
// table, so callers only need to test what they get back.
engine::script::ScriptFunction LuaBehaviour::GetLuaFunction(std::string_view funcName) {
  if (!_table.live()) return {};
  try {
    return _table.GetFunction(funcName);
  } catch (const std::exception& e) {
    engine::Log::Error(fmt::format("GetLuaFunction Exception, Get LuaFunction '{0}' failed:\n{1}", funcName, e.what()));
    return {};
  }
}

void LuaBehaviour::CallBehaviourFunction(std::string_view funcName) {
  if (auto f = GetLuaFunction(funcName)) f.Call();
}

// Shared guard of the registrations. With append false the function is checked but not recorded,
// so ClearClick will not release it.
bool LuaBehaviour::Accept(GameObject* go, const Func& luafunc, bool append) {
  if (!go || !Live(luafunc)) return false;
  if (append) buttons_.push_back(luafunc);
  return true;
}

void LuaBehaviour::PlaySound(const char* clip) {
  if (MusicManager* music = GetMusicManager()) music->PlaySfx(clip);
}

void LuaBehaviour::AddClick(GameObject* go, const Func& luafunc, int sound) {
  if (!Accept(go, luafunc)) return;
  const char* clip = ButtonSound(sound);
  Ref<LuaBehaviour> self(this);
  if (auto* button = go->GetComponent<engine::Button>()) {
    // Earlier listeners of the button are dropped, so registering twice leaves one handler.
    // Without a Button, the assignment to onPointerClick below replaces the previous handler in
    // the same way.
    button->onClick.RemoveAllListeners();
    Ref<GameObject> target(go);
    button->onClick.AddListener([self, target, luafunc, clip] {
      // The behaviour may be gone by the time of the click; then only the sound is skipped and the
      // script function is still called.
      if (LuaBehaviour* b = self.get()) b->PlaySound(clip);
      luafunc->Call(target.get());
    });
    return;
  }
  ClickTriggerListener::GetListener(go)->onPointerClick = [self, luafunc, clip](GameObject* clicked) {
    if (LuaBehaviour* b = self.get()) b->PlaySound(clip);
    luafunc->Call(clicked);
  };
}

void LuaBehaviour::AddPointerDown(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onPointerDown = [luafunc](GameObject* o) { luafunc->Call(o); };
}

void LuaBehaviour::AddPointerUp(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onPointerUp = [luafunc](GameObject* o, GameObject* hover) {
    luafunc->Call(o, hover);
  };
}

// Assigns the same onDrag member as AddPointerDrag, so on one listener the later of the two
// registrations replaces the earlier.
void LuaBehaviour::AddPointerMove(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onDrag = [luafunc](GameObject* o, GameObject* hover) {
    luafunc->Call(o, hover);
  };
}

void LuaBehaviour::AddPointerClick(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onPointerClick = [luafunc](GameObject* o) { luafunc->Call(o); };
}

void LuaBehaviour::AddOnScroll(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onScroll = [luafunc](GameObject* o) { luafunc->Call(o); };
}

void LuaBehaviour::AddScrollRectValueChanged(GameObject* go, const Func& luafunc) {
  if (!go || !Live(luafunc)) return;
  auto* scroll = go->GetComponent<engine::ScrollRect>();
  if (!scroll) return;
  // Recorded only once the ScrollRect is found, which is why Accept, which records at once, is not
  // used here.
  buttons_.push_back(luafunc);
  Ref<GameObject> target(go);
  scroll->onValueChanged.AddListener([target, luafunc](engine::Vector2 position) {
    // Checked on every event because ClearClick can release the function while this listener stays
    // attached.
    if (Live(luafunc)) luafunc->Call(target.get(), position);
  });
}

void LuaBehaviour::AddPointerBeginDrag(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onBeginDrag = [luafunc](GameObject* o) {
    if (Live(luafunc)) luafunc->Call(o);
  };
}

void LuaBehaviour::AddPointerDrag(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onDrag = [luafunc](GameObject* o, GameObject* hover) {
    if (Live(luafunc)) luafunc->Call(o, hover);
  };
}

void LuaBehaviour::AddPointerEndDrag(GameObject* go, const Func& luafunc) {
  if (!Accept(go, luafunc)) return;
  EventTriggerListener::GetListener(go)->onEndDrag = [luafunc](GameObject* o, GameObject* hover) {
    luafunc->Call(o, hover);
  };
}

void LuaBehaviour::AddToggleGroupClick(GameObject* go, const Func& luafunc) {
  if (!go || !Live(luafunc)) return;
  if (!go->GetComponent<engine::ToggleGroup>()) {
    engine::Log::Error("tg is null");
    return;
  }
  buttons_.push_back(luafunc);
  // Covers the toggles found at this moment; ones added later get no listener. Three toggles mean
  // three listeners sharing one function, recorded once in buttons_.
  for (engine::Toggle* toggle : go->GetComponentsInChildren<engine::Toggle>(false)) {
    Ref<GameObject> owner(toggle->gameObject());
    toggle->onValueChanged.AddListener([owner, luafunc](bool on) {
      if (Live(luafunc)) luafunc->Call(owner.get(), on);
    });
  }
}

void LuaBehaviour::AddCellViewVisibilityChanged(GameObject* go, const Func& luafunc, int flag) {
  if (!Accept(go, luafunc, false)) return;
  auto* list = go->GetComponent<engine::ScrollList>();
  if (!list) return;
  // Flag 0 reports both changes with the state, 1 only appearing cells, 2 only
  // disappearing ones; other flags listen without ever calling.
  list->cellViewVisibilityChanged.AddListener([luafunc, flag](engine::ScrollCell* cell, bool active) {
    if (!cell) return;
    if (flag == 0)
      luafunc->Call(cell->transform(), active);
    else if ((flag == 1 && active) || (flag == 2 && !active))
      luafunc->Call(cell->transform());
  });
}

// Entries are emptied but stay in the vector, so a repeated call skips them through Live. The same
// check skips functions already released elsewhere. Listeners are not detached here.
void LuaBehaviour::ClearClick() {
  for (Func& f : buttons_) {
    if (Live(f)) {
      f->Release();
      f.reset();
    }
  }
}

}  // namespace LuaFramework
