/*
 * Ties a list cell to a script instance that is created on waking and dropped on destruction.
 * Calls made once in the cell's life fetch their function and release it straight away, while the
 * binding and visibility calls keep theirs in slots. If no instance could be made, the later calls
 * do nothing.
 */
#include "game/ui/widgets/MyCellView.h"

#include "engine/core/Transform.h"
#include "game/ui/widgets/ScriptInstance.h"

void MyCellView::CopyCellSettings(const engine::ScrollCell& from) {
  engine::ScrollCell::CopyCellSettings(from);
  // The cast lets a source of another cell type pass with only the base settings copied. The
  // module must be in place before Awake, the only point where the instance is made.
  if (auto* cell = dynamic_cast<const MyCellView*>(&from)) module = cell->module;
}

void MyCellView::Awake() {
  _table = LuaFramework::ScriptInstance::Create(
      module,
      "CellView.Awake Exception, not found Module:", "CellView.Awake Exception: Get LuaFunction '{0}' failed:\n{1}",
      "CellView.Awake Exception, not found Module.New", "CellView.Awake Exception, invalid instance");
  if (!_table) return;
  _table->RawSet("transform", engine::script::ScriptValue(transform()));
  CallLuaFunc("Awake");
}

void MyCellView::CallLuaFunc(std::string_view name) {
  if (!_table) return;
  engine::script::ScriptFunction f = LuaFramework::ScriptInstance::Fetch(
      _table, name, "CellView.GetLuaFunc Exception: Get LuaFunction '{0}' failed:\n{1}");
  if (!f.live()) return;
  f.Call(_table);
  f.Release();
}

engine::script::ScriptFunction& MyCellView::Cached(engine::script::ScriptFunction& slot, std::string_view name,
                                                   std::string_view format) {
  // An empty slot is fetched again at each call, so a function the script lacks costs a lookup
  // every time.
  if (!slot.live()) slot = LuaFramework::ScriptInstance::Fetch(_table, name, format);
  return slot;
}

void MyCellView::FlushCellView(int index) {
  auto& f = Cached(_flushCellViewFunc, "FlushCellView",
                   "CellView.FlushCellViewFunc Exception: Get LuaFunction '{0}' failed:\n{1}");
  if (f.live()) f.Call(_table, index);
}

void MyCellView::OnVisible() {
  auto& f = Cached(_onVisibleFunc, "OnVisible", "CellView.OnVisibleFunc Exception: Get LuaFunction '{0}' failed:\n{1}");
  if (f.live()) f.Call(_table);
}

void MyCellView::OnInVisible() {
  auto& f =
      Cached(_onInVisibleFunc, "OnInvisible", "CellView.OnInVisibleFunc Exception: Get LuaFunction '{0}' failed:\n{1}");
  if (f.live()) f.Call(_table);
}

void MyCellView::OnDestroy() {
  // Runs first, while the script can still read "transform"; the field is then cleared so that a
  // table the script still holds does not keep the reference.
  CallLuaFunc("OnDestroy");
  _flushCellViewFunc.Release();
  _onVisibleFunc.Release();
  _onInVisibleFunc.Release();
  if (_table && _table->live()) _table->RawSet("transform", engine::script::ScriptValue());
  _table.reset();
}
