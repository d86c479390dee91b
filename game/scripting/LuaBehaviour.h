#pragma once
// LuaBehaviour: joins a scene object to the global script table named like the
// object. At creation the table gets raw fields "transform" and "gameObject" and
// its "Awake" is called with the object; "Start", "OnEnable", "OnDisable" and
// "OnDestroy" follow the component's life, each looked up by name when it
// happens (nothing when the table or the function is absent).
//
// The binding operations hook script functions to clicks (with a button
// sound played through the audio manager), pointer, drag and scroll events,
// scroll views, toggle groups and list cell visibility. Every bound function
// but the cell visibility one is kept in `buttons` until ClearClick releases
// it; destruction forgets them without releasing.
// Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"
#include "game/framework/Base.h"
#include "game/scripting/ViewType.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class LuaBehaviour : public View {
  ENGINE_TYPE(LuaBehaviour)

 public:
  using Func = std::shared_ptr<engine::script::ScriptFunction>;

  // The clip name of a button sound code: 0 normal, 1 back, else tab.
  static const char* ButtonSound(int sound);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The function funcName of the bound table; empty when unbound, absent, or
  // when the read fails ("GetLuaFunction Exception, ..." logged).
  engine::script::ScriptFunction GetLuaFunction(std::string_view funcName);
  // Looks funcName up and calls it with no arguments.
  void CallBehaviourFunction(std::string_view funcName);

  void AddClick(engine::GameObject* go, const Func& luafunc, int sound = 0);
  void AddPointerDown(engine::GameObject* go, const Func& luafunc);
  void AddPointerUp(engine::GameObject* go, const Func& luafunc);
  void AddPointerMove(engine::GameObject* go, const Func& luafunc);
  void AddPointerClick(engine::GameObject* go, const Func& luafunc);
  void AddOnScroll(engine::GameObject* go, const Func& luafunc);
  void AddScrollRectValueChanged(engine::GameObject* go, const Func& luafunc);
  void AddPointerBeginDrag(engine::GameObject* go, const Func& luafunc);
  void AddPointerDrag(engine::GameObject* go, const Func& luafunc);
  void AddPointerEndDrag(engine::GameObject* go, const Func& luafunc);
  void AddToggleGroupClick(engine::GameObject* go, const Func& luafunc);
  // Subscribes to the cell visibility of the ScrollList on go (none: nothing);
  // the function is not kept in `buttons`. flag 0 calls it with (cell
  // transform, visible), 1 with (cell transform) on showing, 2 on hiding.
  void AddCellViewVisibilityChanged(engine::GameObject* go, const Func& luafunc, int flag = 0);
  void ClearClick();

  ViewType viewType() const { return ViewType_; }
  void set_viewType(ViewType t) { ViewType_ = t; }
  const std::vector<Func>& buttons() const { return buttons_; }
  bool bound() const { return _table.live(); }

 private:
  // The common steps: false (nothing appended) when go or luafunc is unusable.
  bool Accept(engine::GameObject* go, const Func& luafunc, bool append = true);
  void PlaySound(const char* clip);

  std::vector<Func> buttons_;
  engine::script::ScriptTable _table;
  ViewType ViewType_ = ViewType::ViewWindow;
};

}  // namespace LuaFramework
