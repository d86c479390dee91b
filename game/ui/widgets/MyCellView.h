#pragma once
// MyCellView: a list cell run by a script. When its object is created it makes
// its own instance of the script module named by module ("New", then "Awake"
// once "transform" is set) and forwards the cell's life to it: "FlushCellView"
// with the 1-based item each time the list binds it, "OnVisible" and
// "OnInvisible", and "OnDestroy" when the object goes. A recycled cell keeps
// its instance. Failures are logged with fixed lines; main thread only.

#include "engine/core/TypeName.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"
#include "engine/scroll/ScrollCell.h"

#include <memory>
#include <string>

class MyCellView : public engine::ScrollCell {
  ENGINE_TYPE(MyCellView)

 public:
  MyCellView() = default;

  std::string module;
  void set_module(std::string m) { module = std::move(m); }

  const std::string& identifier() const { return cellIdentifier; }
  // The list's indices plus 1, as scripts count.
  int scriptDataIndex() const { return dataIndex + 1; }
  int scriptCellIndex() const { return cellIndex + 1; }
  const std::shared_ptr<engine::script::ScriptTable>& table() const { return _table; }

  void FlushCellView(int index);
  void OnVisible();
  void OnInVisible();

  void CopyCellSettings(const engine::ScrollCell& from) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  void CallLuaFunc(std::string_view name);
  engine::script::ScriptFunction& Cached(engine::script::ScriptFunction& slot, std::string_view name,
                                         std::string_view format);

  std::shared_ptr<engine::script::ScriptTable> _table;
  engine::script::ScriptFunction _flushCellViewFunc;
  engine::script::ScriptFunction _onVisibleFunc;
  engine::script::ScriptFunction _onInVisibleFunc;
};
