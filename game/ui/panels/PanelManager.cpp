/*
 * Opens, preloads, hides and destroys UI panels by name, keeping one registered instance per name
 * in _panels. Windows replace one another: _current is the window on show, and _opened remembers
 * the names of covered ones so that closing can bring the last one back, reloading it if it is no
 * longer registered. Pops sit in their own layer and bypass both. An uncached panel goes from
 * LoadTemplate through Instantiate to CallThenRegister, and _isOpening holds off further
 * CreatePanel calls until the pending one settles. Callbacks are either called once or released
 * uncalled.
 */
#include "game/ui/panels/PanelManager.h"

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/AppConst.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaManager.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace LuaFramework {
namespace {

using engine::GameObject;
using engine::Transform;

constexpr const char* kPanelSuffix = "Panel";

// For paths where the script callback must not run: its script reference is given back, and the
// pointer is emptied so that it cannot be used later.
void ReleaseCallback(PanelManager::Func& f) {
  if (f && f->live()) f->Release();
  f.reset();
}

void CallAndRelease(PanelManager::Func& f) {
  if (f && f->live()) {
    // Moved out first, so f is already empty while the script runs and cannot be called again
    // through it.
    PanelManager::Func call = std::move(f);
    // Released even when the script fails: the error still reaches the caller.
    struct Releaser {
      PanelManager::Func& f;
      ~Releaser() {
        // Checked again because the function may have stopped being live during the call.
        if (f->live()) f->Release();
      }
    } releaser{call};
    call->Call();
  }
  f.reset();
}

// Called before any state changes, so a rejected name leaves the manager as it was.
void RequireName(const std::string& name) {
  if (name.empty()) throw std::invalid_argument("panel name is null or empty");
}

std::string Lower(std::string s) {
  // Goes through unsigned char because std::tolower is undefined for negative values other than
  // EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Compares the object's own flag first, so SetActive runs only on a real change. A null transform
// is ignored, which lets callers pass a layer that was not found.
void Show(Transform* t, bool on) {
  if (t && t->gameObject()->activeSelf() != on) t->gameObject()->SetActive(on);
}

}  // namespace

// ---- MyStack ----

PanelManager::MyStack::MyStack(int length) : _length(length) {
  // Checked before the resize: a negative length would become a huge size_t, and zero would make
  // the modulo in Push divide by zero.
  if (length <= 0) throw std::invalid_argument("expected length should more than zero");
  _array.resize(static_cast<size_t>(length));
}

// A ring buffer with _tail on the newest item. Once full, a push overwrites the oldest: with
// length 3, pushing A, B, C, D keeps B, C, D. The size therefore stops at _length while _tail
// keeps going round.
void PanelManager::MyStack::Push(std::string item) {
  if (_size < _length) ++_size;
  _tail = (_tail + 1) % _length;
  _array[static_cast<size_t>(_tail)] = std::move(item);
}

std::string PanelManager::MyStack::Pop() {
  if (_size == 0) throw std::logic_error("Stack is empty");
  --_size;
  std::string item = _array[static_cast<size_t>(_tail)];
  // Stepping back from slot 0 wraps to the last one: with length 3, -1 becomes 2.
  if (--_tail < 0) _tail += _length;
  return item;
}

const std::string& PanelManager::MyStack::Peek() const {
  if (_size == 0) throw std::logic_error("Stack is empty");
  return _array[static_cast<size_t>(_tail)];
}

// Newest first, the order in which Pop would return them. Adding _length before the modulo keeps
// the index from going negative.
std::vector<std::string> PanelManager::MyStack::Items() const {
  std::vector<std::string> out;
  for (int i = 0, at = _tail; i < _size; ++i, at = (at - 1 + _length) % _length)
    out.push_back(_array[static_cast<size_t>(at)]);
  return out;
}

// ---- Layers and registry ----

void PanelManager::OnDestroy() {
  if (_broadcast.live()) _broadcast.Release();
}

// Tested on the caller's name, before the suffix is added: "BagEx" is a pop, "BagExPanel" is not.
// The match is case-sensitive.
bool PanelManager::IsPop(const std::string& name) { return name.size() >= 2 && name.ends_with("Ex"); }

// Finds a layer by tag on first use and remembers it in slot. A failed search is not remembered,
// so a layer that appears later is still found.
Transform* PanelManager::Layer(engine::Ref<Transform>& slot, const char* tag) {
  if (!slot) {
    GameObject* found = GameObject::FindWithTag(tag);
    if (!found) return nullptr;
    slot = found->transform();
  }
  return slot.get();
}

LuaBehaviour* PanelManager::Find(const std::string& panelName) const {
  auto it = _panels.find(panelName);
  return it == _panels.end() ? nullptr : it->second.get();
}

// Replaces an earlier entry of the same name; the object behind that entry is not destroyed.
void PanelManager::Register(const std::string& panelName, LuaBehaviour* behaviour) {
  _panels.insert_or_assign(panelName, engine::Ref<LuaBehaviour>(behaviour));
}

void PanelManager::Unregister(const std::string& panelName) { _panels.erase(panelName); }

// The callback runs before registration, so Find does not see the new panel during the call. The
// reference in keep is tested afterwards because the script may have destroyed the panel, which
// must then stay out of _panels.
void PanelManager::CallThenRegister(Func& callback, const std::string& panelName, LuaBehaviour* behaviour) {
  engine::Ref<LuaBehaviour> keep(behaviour);
  // A failing callback still leaves the panel registered, so it is never
  // instantiated a second time.
  try {
    CallAndRelease(callback);
  } catch (...) {
    if (keep) Register(panelName, keep.get());
    throw;
  }
  if (keep) Register(panelName, keep.get());
}

// ---- Broadcast ----

engine::script::ScriptFunction* PanelManager::Broadcast() {
  // The function is fetched once and reused while live. Failures are not cached, so a call made
  // before the scripts are ready returns null and a later one tries again.
  if (_broadcast.live()) return &_broadcast;
  LuaManager* lua = GetLuaManager();
  if (!lua) return nullptr;
  engine::script::ScriptTable event = lua->GetTable("Event");
  if (!event.live()) return nullptr;
  try {
    _broadcast = event.GetFunction("Brocast");
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("PanelManger.GetLuaFunction Exception, not found Func by name:Brocast\n") +
                       e.what());
    return nullptr;
  }
  return _broadcast.live() ? &_broadcast : nullptr;
}

void PanelManager::BroadcastPanelChanged(Transform* prev, Transform* current) {
  if (engine::script::ScriptFunction* f = Broadcast()) f->Call("Panel_Changed", prev, current);
}

// Pushes the object's name, which Instantiate set to the registry key, so OnClose can look it up
// with Find. Panel_Changed goes out while _current is still the old window. With no current window
// nothing is pushed and prev is null.
void PanelManager::CoverCurrent(Transform* next) {
  Transform* old = _current.get();
  if (old) {
    Show(old, false);
    _opened.Push(old->gameObject()->name());
  }
  BroadcastPanelChanged(old, next);
  _current = next;
}

// ---- Loading ----

void PanelManager::LoadTemplate(const std::string& bundle, const std::string& assetName,
                                std::function<void(engine::Prefab*)> done) {
  // Delivers the prefab, or null on failure, to done at most once. Without a resource manager done
  // runs before this method returns, so callers must have their state ready beforehand.
  ResourceManager* res = ResManager();
  if (!res) {
    done(nullptr);
    return;
  }
  // The done lambdas capture the manager's raw this; testing self first drops the answer when the
  // manager is gone by the time the load ends.
  engine::Ref<PanelManager> self(this);
  // Shared by the success and failure callbacks, so whichever comes second is ignored.
  auto answered = std::make_shared<bool>(false);
  auto finish = [self, answered, done](engine::Prefab* prefab) {
    if (*answered) return;
    *answered = true;
    if (self) done(prefab);
  };
  ScriptCallback callback([finish](const AssetResult* r) { finish(r ? r->As<engine::Prefab>() : nullptr); },
                          [finish] { finish(nullptr); });
  // An open bundle refuses a referencing load: take the template from it instead.
  if (res->GetLoadedAssetBundle(bundle + AppConst::ExtName))
    res->LoadGameObjectAsyncFromBundle(bundle, assetName, std::move(callback));
  else
    res->LoadGameObjectAsync(bundle, assetName, std::move(callback));
}

// The object starts without a parent; callers place it in a layer. Its name must equal the
// registry key, as closing compares and looks up panels by object name.
GameObject* PanelManager::Instantiate(engine::Prefab& prefab, const std::string& panelName) {
  GameObject* go = prefab.Instantiate(nullptr);
  go->set_name(panelName);
  go->set_layer(engine::LayerMask::NameToLayer("UI"));
  return go;
}

// ---- Create ----

void PanelManager::CreatePanel(const std::string& name, Func callback) {
  RequireName(name);
  // One opening at a time: a second request during a load is dropped and its callback released
  // uncalled.
  if (_isOpening) {
    ReleaseCallback(callback);
    return;
  }
  _isOpening = true;
  // For "Bag" the asset and registry key are "BagPanel" and the bundle is "bag".
  std::string panelName = name + kPanelSuffix;
  if (LuaBehaviour* panel = Find(panelName)) {
    ShowRegistered(panel, panelName, std::move(callback));
    return;
  }
  // The lambda is mutable so that it can move its copy of the callback onwards.
  LoadTemplate(Lower(name), panelName, [this, name, panelName, callback](engine::Prefab* prefab) mutable {
    OnCreateLoaded(name, panelName, std::move(callback), prefab);
  });
}

void PanelManager::ShowRegistered(LuaBehaviour* panel, const std::string& panelName, Func callback) {
  if (panel->viewType() == ViewType::ViewWindow) {
    if (Transform* current = _current.get()) {
      // The window is already on show. Covering it with itself would hide it and push its own
      // name, so the request ends here with the flag cleared.
      if (current->gameObject()->name() == panelName) {
        ReleaseCallback(callback);
        _isOpening = false;
        return;
      }
    }
    CoverCurrent(panel->transform());
  }
  // Cleared before the callback, so the script may open another panel from it and an error there
  // cannot leave the flag set. Pops arrive here without touching _current or _opened.
  _isOpening = false;
  Show(panel->transform(), true);
  CallAndRelease(callback);
}

void PanelManager::OnCreateLoaded(const std::string& name, const std::string& panelName, Func callback,
                                  engine::Prefab* prefab) {
  if (!prefab) {
    engine::Log::Error("PanelManager.Create failed, asset is nothing:" + panelName);
    ReleaseCallback(callback);
    _isOpening = false;
    return;
  }
  if (LuaBehaviour* registered = Find(panelName)) {
    // Preloaded while this load was in flight: one instance per name.
    ShowRegistered(registered, panelName, std::move(callback));
    return;
  }
  // The load is over, so the callback at the end may already request the next panel.
  _isOpening = false;
  GameObject* go = Instantiate(*prefab, panelName);
  ViewType type;
  if (IsPop(name)) {
    go->transform()->SetParent(Pops(), true);
    type = ViewType::ViewPop;
  } else {
    go->transform()->SetParent(Windows(), true);
    // Hides the previous window and makes this one current; Panel_Changed is thus sent before the
    // LuaBehaviour is added below.
    CoverCurrent(go->transform());
    type = ViewType::ViewWindow;
  }
  LuaBehaviour* behaviour = go->AddComponent<LuaBehaviour>();
  behaviour->set_viewType(type);
  Transform* t = go->transform();
  t->set_localScale(engine::Vector3(1, 1, 1));
  if (auto* rt = dynamic_cast<engine::RectTransform*>(t)) {
    // Anchors on the parent's opposite corners with zero offset and zero size difference stretch
    // the panel over its whole layer.
    rt->set_anchorMin(engine::Vector2(0, 0));
    rt->set_anchorMax(engine::Vector2(1, 1));
    rt->set_anchoredPosition(engine::Vector2(0, 0));
    rt->set_sizeDelta(engine::Vector2(0, 0));
  }
  // Last, so the script meets a panel that is already placed, scaled and typed.
  CallThenRegister(callback, panelName, behaviour);
}

// ---- Preload ----

void PanelManager::PreloadPanel(const std::string& name, Func callback) {
  RequireName(name);
  std::string panelName = name + kPanelSuffix;
  // An already registered panel has nothing to preload, and the callback is released uncalled.
  // Preloading leaves _isOpening, _current and _opened alone, so it can overlap with a
  // CreatePanel.
  if (Find(panelName)) {
    ReleaseCallback(callback);
    return;
  }
  LoadTemplate(Lower(name), panelName, [this, name, panelName, callback](engine::Prefab* prefab) mutable {
    if (!prefab) {
      engine::Log::Error("PanelManager.Preload failed, asset is nothing:" + panelName);
      ReleaseCallback(callback);
      return;
    }
    // Repeated after the load because a CreatePanel for the same name may have finished meanwhile;
    // a second instance would replace the first in the registry.
    if (Find(panelName)) {
      ReleaseCallback(callback);
      return;
    }
    GameObject* go = Instantiate(*prefab, panelName);
    // Hidden before it joins a layer; CreatePanel later shows it through ShowRegistered.
    go->SetActive(false);
    LuaBehaviour* behaviour = go->AddComponent<LuaBehaviour>();
    bool pop = IsPop(name);
    behaviour->set_viewType(pop ? ViewType::ViewPop : ViewType::ViewWindow);
    go->transform()->SetParent(pop ? Pops() : Windows(), true);
    go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
    go->transform()->set_localScale(engine::Vector3(1, 1, 1));
    CallThenRegister(callback, panelName, behaviour);
  });
}

// ---- Close and destroy ----

void PanelManager::OnClose(bool destroy) {
  // Both refusals come before the Pop, so a failed close loses no name. With nothing underneath,
  // the current window stays open.
  if (_opened.Count() == 0) {
    engine::Log::Error("PanelManger.Close failed, opened stack is empty");
    return;
  }
  if (!_current) {
    engine::Log::Error("PanelManager.Close failed, current is null");
    return;
  }
  std::string below = _opened.Pop();
  // Reads _current when it runs, not when it is made, so after a slow load it leaves whichever
  // window is current by then. The name is unregistered before the object is destroyed, so Find
  // cannot return a dying panel.
  auto leaveCurrent = [this, destroy] {
    Transform* old = _current.get();
    if (!old) return;
    if (destroy) {
      Unregister(old->gameObject()->name());
      engine::Object::Destroy(old->gameObject());
    } else {
      Show(old, false);
    }
  };
  // The window below still exists: switch at once, without a load.
  if (LuaBehaviour* panel = Find(below)) {
    Transform* old = _current.get();
    leaveCurrent();
    BroadcastPanelChanged(old, panel->transform());
    _current = panel->transform();
    Show(panel->transform(), true);
    return;
  }
  // Undoes the naming of CreatePanel: "BagPanel" loses its 5-letter suffix and becomes bundle
  // "bag". The length test keeps the unsigned subtraction from wrapping on short names.
  std::string bundle = Lower(below.substr(0, below.size() >= 5 ? below.size() - 5 : 0));
  // The current window is left only after the template arrives, so it stays on screen during the
  // load and when the load fails.
  LoadTemplate(bundle, below, [this, below, leaveCurrent](engine::Prefab* prefab) {
    if (!prefab) {
      engine::Log::Error("PanelManager.Close failed, asset is nothing:" + below);
      return;
    }
    // The panel may have been created or preloaded during the load; that instance is then shown
    // instead of making another.
    LuaBehaviour* behaviour = Find(below);
    if (!behaviour) {
      GameObject* go = Instantiate(*prefab, below);
      // A LuaBehaviour already on the instance is reused, so the object does not get two.
      behaviour = go->GetComponent<LuaBehaviour>();
      if (!behaviour) behaviour = go->AddComponent<LuaBehaviour>();
      behaviour->set_viewType(ViewType::ViewWindow);
      go->transform()->SetParent(Windows(), true);
      go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
      go->transform()->set_localScale(engine::Vector3(1, 1, 1));
    } else {
      Show(behaviour->transform(), true);
    }
    Transform* old = _current.get();
    Transform* next = behaviour->transform();
    // If the window became current during the load, leaving it would hide or destroy the very
    // panel being shown.
    if (old != next) leaveCurrent();
    BroadcastPanelChanged(old, next);
    _current = next;
    Register(below, behaviour);
  });
}

void PanelManager::ClosePanel(const std::string& name) {
  RequireName(name);
  std::string panelName = name + kPanelSuffix;
  LuaBehaviour* panel = Find(panelName);
  if (!panel) {
    engine::Log::Error("PanelManager.Close failed, not found panel by name:" + panelName);
    return;
  }
  // A pop is just hidden and stays registered, so the next CreatePanel shows it without loading.
  if (IsPop(name)) {
    Show(panel->transform(), false);
    return;
  }
  // A window that is not the current one is left alone, without an error.
  if (_current && _current->gameObject()->name() == panelName) OnClose(false);
}

void PanelManager::DestroyPanel(const std::string& name) {
  RequireName(name);
  std::string panelName = name + kPanelSuffix;
  LuaBehaviour* panel = Find(panelName);
  if (!panel) {
    engine::Log::Error("PanelManager.Destroy failed, not found panel by name:" + panelName);
    return;
  }
  // The current window goes through OnClose so that the one below returns; if nothing is below,
  // OnClose refuses and the window is kept.
  if (_current && _current->gameObject()->name() == panelName) {
    OnClose(true);
    return;
  }
  // A covered window's name stays in _opened, so an OnClose that reaches it later loads the panel
  // again.
  Unregister(panelName);
  engine::Object::Destroy(panel->gameObject());
}

// ---- Walls and fitting ----

void PanelManager::ShowWalls() { Show(Walls(), true); }

void PanelManager::HideWalls() { Show(Walls(), false); }

// Fits the Windows and Pops layers and the border walls to the canvas. The scaler's match value
// picks the axis: at 1 the spare width is split between left and right, otherwise the spare height
// between top and bottom, at most max each. Missing walls or layers are skipped.
void PanelManager::FitPanel(int max) {
  Transform* canvas = Canvas();
  if (!canvas) return;
  auto* scaler = canvas->gameObject()->GetComponent<engine::CanvasScaler>();
  auto* canvasRect = dynamic_cast<engine::RectTransform*>(canvas);
  if (!scaler || !canvasRect) return;
  engine::Rect r = canvasRect->rect();
  const int W = static_cast<int>(r.width);
  const int H = static_cast<int>(r.height);
  const int Rx = static_cast<int>(scaler->referenceResolution().x);
  const int Ry = static_cast<int>(scaler->referenceResolution().y);
  auto rect = [](Transform* t) { return dynamic_cast<engine::RectTransform*>(t); };
  Transform* walls = Walls();
  auto wall = [&](const char* n) { return walls ? rect(walls->Find(n)) : nullptr; };
  // Passes in the current size so that each branch can change one axis and keep the other.
  auto sizeLayers = [&](auto&& size) {
    for (Transform* layer : {Windows(), Pops()})
      if (auto* rt = rect(layer)) rt->set_sizeDelta(size(rt->sizeDelta()));
  };
  if (std::fabs(scaler->matchWidthOrHeight() - 1.0f) < 0.001f) {
    // A canvas 1600 wide with reference width 1280 gives b = 160: the side walls move in by 160
    // and the layers get a size difference of -320. The limit max plays no part in this branch.
    const int b = (W - Rx) / 2;
    if (auto* l = wall("Left")) l->set_anchoredPosition(engine::Vector2(static_cast<float>(b), 0));
    if (auto* rr = wall("Right")) rr->set_anchoredPosition(engine::Vector2(static_cast<float>(-b), 0));
    sizeLayers([&](engine::Vector2 s) { return engine::Vector2(static_cast<float>(-2 * b), s.y); });
    return;
  }
  // With height 900, reference 720 and max 60, half the spare height is 90 and is cut to 60. The
  // side walls become 900 - 120 = 780 high and the layers get a size difference of -120. A canvas
  // lower than the reference gives 0.
  int d = (H - Ry) / 2;
  if (d < 0) d = 0;
  if (d > max) d = max;
  if (auto* t = wall("Top")) t->set_anchoredPosition(engine::Vector2(0, static_cast<float>(-d)));
  if (auto* b = wall("Bottom")) b->set_anchoredPosition(engine::Vector2(0, static_cast<float>(d)));
  for (const char* side : {"Left", "Right"})
    if (auto* w = wall(side)) w->set_sizeDelta(engine::Vector2(w->sizeDelta().x, static_cast<float>(H - 2 * d)));
  sizeLayers([&](engine::Vector2 s) { return engine::Vector2(s.x, static_cast<float>(-2 * d)); });
}

}  // namespace LuaFramework
