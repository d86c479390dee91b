/*
 * Keeps script values reachable from C++ through registry slots, and reads or writes tables
 * through them. Each reference shares a counted anchor with its VM, and access goes through
 * live(), which turns false once the anchor's L is null, so a late call gives an empty result.
 * Calls and ordinary reads go on to VmInternals, while raw access works on the Lua stack here and
 * restores its top.
 */
#include "engine/script/ScriptRef.h"

#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptInternal.h"
#include "engine/script/ScriptTable.h"
#include "engine/script/ScriptVM.h"

#include <lua.hpp>

namespace engine::script {

namespace detail {
void RetainAnchor(VmAnchor* anchor) { ++anchor->holders; }
void DropAnchor(VmAnchor* anchor) {
  if (--anchor->holders == 0) delete anchor;
}
}  // namespace detail

ScriptRef::ScriptRef(lua_State* L, int idx) {
  ScriptVM* vm = VmInternals::From(L);
  // Nil is turned away here because luaL_ref would answer LUA_REFNIL, which takes no slot and must
  // not count in liveRefs.
  if (!vm || !VmInternals::Anchor(*vm) || lua_isnoneornil(L, idx)) return;
  lua_pushvalue(L, idx);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  anchor_ = VmInternals::Anchor(*vm);
  detail::RetainAnchor(anchor_);
  ++anchor_->liveRefs;
}

ScriptRef& ScriptRef::operator=(ScriptRef&& other) noexcept {
  if (this != &other) {
    // The old slot goes back before the new one is taken over; the self test keeps a self-move
    // from releasing its own value.
    Release();
    anchor_ = other.anchor_;
    ref_ = other.ref_;
    other.anchor_ = nullptr;
    other.ref_ = kNoRef;
  }
  return *this;
}

bool ScriptRef::live() const { return anchor_ && anchor_->L && ref_ >= 0; }

void ScriptRef::Release() {
  if (!anchor_) return;
  // Once L is null only the hold on the anchor is given up, and liveRefs keeps its count.
  if (anchor_->L && ref_ >= 0) {
    luaL_unref(anchor_->L, LUA_REGISTRYINDEX, ref_);
    --anchor_->liveRefs;
  }
  detail::DropAnchor(anchor_);
  anchor_ = nullptr;
  ref_ = kNoRef;
}

ScriptVM* ScriptRef::vm() const { return live() ? anchor_->vm : nullptr; }

void ScriptRef::Push(lua_State* L) const {
  // A registry index has meaning only in its own VM; in another it could name an unrelated value.
  if (live() && anchor_->vm == VmInternals::From(L))
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  else
    lua_pushnil(L);
}

bool ScriptRef::SameAs(const ScriptRef& other) const {
  if (!live() || !other.live() || anchor_ != other.anchor_) return false;
  lua_State* L = anchor_->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
  bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

ScriptFunction ScriptFunction::FromStack(lua_State* L, int idx) {
  if (!lua_isfunction(L, idx)) return {};
  return ScriptFunction(L, idx);
}

std::vector<ScriptValue> ScriptFunction::Invoke(std::span<const ScriptValue> args, int results) const {
  if (!live()) return {};
  return VmInternals::Invoke(*anchor_->vm, *this, args, results);
}

ScriptTable ScriptTable::FromStack(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return {};
  return ScriptTable(L, idx);
}

ScriptValue ScriptTable::Get(std::string_view key) const {
  if (!live()) return {};
  return VmInternals::Index(*anchor_->vm, *this, key, nullptr);
}

ScriptFunction ScriptTable::GetFunction(std::string_view key) const {
  ScriptFunction fn;
  if (live()) VmInternals::Index(*anchor_->vm, *this, key, &fn);
  return fn;
}

ScriptValue ScriptTable::RawGet(std::string_view key) const {
  if (!live()) return {};
  lua_State* L = anchor_->L;
  int base = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  ScriptValue value = VmInternals::Values(*anchor_->vm).ToValue(L, -1);
  lua_settop(L, base);
  return value;
}

void ScriptTable::RawSet(std::string_view key, const ScriptValue& value) const {
  if (!live()) return;
  lua_State* L = anchor_->L;
  int base = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  lua_pushlstring(L, key.data(), key.size());
  // Push can throw with the table and key already on the stack, so the top is put back before the
  // exception travels on.
  try {
    VmInternals::Values(*anchor_->vm).Push(L, value);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  lua_rawset(L, -3);
  lua_settop(L, base);
}

}  // namespace engine::script
