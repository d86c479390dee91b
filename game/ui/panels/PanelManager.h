#pragma once
// Opens and stacks UI panels (registered as "PanelManager").
//
// A panel named N by the scripts is the template N + "Panel" in the bundle
// lower-case(N); names ending in "Ex" are pops (under the "Pops" layer, never
// stacked), the others windows (under "Windows"). One window is current; opening
// another hides it and pushes its name on a stack of 16 that overwrites its
// oldest entry when full; closing pops back. Every change of the current window
// is broadcast to the scripts as Event.Brocast("Panel_Changed", old, new).
//
// Choices where the contract leaves room:
//  - A load that cannot call back (the resource manager refused it, or dropped
//    it) is treated as a failed load: its "... failed, asset is nothing:" line is
//    logged, the callback is released uncalled and the opening state clears.
//  - A panel whose bundle is already fully loaded (it was destroyed and is
//    opened again, or another load opened its bundle) is loaded from the open
//    bundle without a new reference, so the load is served instead of refused.
//  - A load that completes for a name registered meanwhile (a preload and a
//    create, or two preloads, of the same panel in flight together) instantiates
//    nothing: a create then takes the registered panel's path, a preload releases
//    its callback uncalled. A name is never registered twice.
// Main thread only.

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptFunction.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"
#include "game/scripting/LuaBehaviour.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Prefab;
}

namespace LuaFramework {

class PanelManager : public Manager {
  ENGINE_TYPE(PanelManager)

 public:
  using Func = std::shared_ptr<engine::script::ScriptFunction>;

  // A fixed-capacity stack of strings on a ring: pushing onto a full stack
  // overwrites the oldest entry.
  class MyStack {
   public:
    // Throws std::invalid_argument "expected length should more than zero".
    explicit MyStack(int length);
    void Push(std::string item);
    // Both throw std::logic_error "Stack is empty" on an empty stack.
    std::string Pop();
    const std::string& Peek() const;
    int Count() const { return _size; }
    // Entries from the top down (diagnostics and tests).
    std::vector<std::string> Items() const;

   private:
    std::vector<std::string> _array;
    int _length;
    int _size = 0;
    int _tail = -1;
  };

  static constexpr int kStackLength = 16;

  void OnDestroy() override;

  engine::Transform* GuiCamera() { return Layer(_guiCamera, "GuiCamera"); }
  engine::Transform* Canvas() { return Layer(_canvas, "Canvas"); }
  engine::Transform* Windows() { return Layer(_windows, "Windows"); }
  engine::Transform* Pops() { return Layer(_pops, "Pops"); }
  engine::Transform* Walls() { return Layer(_walls, "Walls"); }
  engine::Transform* Current() const { return _current.get(); }

  // An empty name throws std::invalid_argument (a script error).
  void CreatePanel(const std::string& name, Func callback = nullptr);
  void PreloadPanel(const std::string& name, Func callback = nullptr);
  void ClosePanel() { OnClose(false); }
  void ClosePanel(const std::string& name);
  void DestroyPanel() { OnClose(true); }
  void DestroyPanel(const std::string& name);
  void ShowWalls();
  void HideWalls();
  void FitPanel(int max);

  // Observers.
  bool isOpening() const { return _isOpening; }
  LuaBehaviour* Find(const std::string& panelName) const;
  size_t panelCount() const { return _panels.size(); }
  const MyStack& opened() const { return _opened; }

  static bool IsPop(const std::string& name);

 private:
  engine::Transform* Layer(engine::Ref<engine::Transform>& slot, const char* tag);
  void OnClose(bool destroy);
  void BroadcastPanelChanged(engine::Transform* prev, engine::Transform* current);
  engine::script::ScriptFunction* Broadcast();
  // Makes next the current window: hides the current one and pushes its name,
  // broadcasts, then makes next current.
  void CoverCurrent(engine::Transform* next);
  // Loads the template assetName of bundle; done gets it, or null when the
  // load failed or will never call back. Called exactly once.
  void LoadTemplate(const std::string& bundle, const std::string& assetName, std::function<void(engine::Prefab*)> done);
  engine::GameObject* Instantiate(engine::Prefab& prefab, const std::string& panelName);
  void Register(const std::string& panelName, LuaBehaviour* behaviour);
  void Unregister(const std::string& panelName);
  // Calls and releases the load's callback, then registers the new panel.
  void CallThenRegister(Func& callback, const std::string& panelName, LuaBehaviour* behaviour);
  void OnCreateLoaded(const std::string& name, const std::string& panelName, Func callback, engine::Prefab* prefab);
  void ShowRegistered(LuaBehaviour* panel, const std::string& panelName, Func callback);

  engine::Ref<engine::Transform> _guiCamera;
  engine::Ref<engine::Transform> _canvas;
  engine::Ref<engine::Transform> _windows;
  engine::Ref<engine::Transform> _pops;
  engine::Ref<engine::Transform> _walls;
  engine::Ref<engine::Transform> _current;
  engine::script::ScriptFunction _broadcast;
  std::map<std::string, engine::Ref<LuaBehaviour>, std::less<>> _panels;
  MyStack _opened{kStackLength};
  bool _isOpening = false;
};

}  // namespace LuaFramework
