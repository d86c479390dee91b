/*
 * Turns C++ objects and values into Lua values. Engine and native objects are looked up in a weak
 * cache first and boxed only on a miss, so one object keeps one userdata while scripts hold it.
 * Every push leaves a single value on the stack, nil for a null pointer.
 */
#include "engine/script/ObjectPusher.h"

#include "engine/script/ClassRegistry.h"

#include <new>

namespace engine::script {

ObjectPusher::ObjectPusher(lua_State* L, const ClassRegistry& classes) : classes_(classes) {
  auto weakTable = [&] {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    // Weak values let the collector take a box that scripts have dropped; a strong cache would
    // keep every box ever pushed.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
  };
  objectCache_ = weakTable();
  nativeCache_ = weakTable();
}

Box* ObjectPusher::NewBox(lua_State* L, const ClassInfo& cls, Box::Kind kind) {
  Box* box = new (lua_newuserdata(L, sizeof(Box))) Box();
  box->kind = kind;
  // The box keeps a plain pointer, so the ClassInfo has to outlive it. The caller fills in the
  // payload afterwards.
  box->cls = &cls;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.meta);
  lua_setmetatable(L, -2);
  return box;
}

const ClassInfo* ObjectPusher::Resolve(Object* obj, std::type_index hint) {
  std::type_index dynamic(typeid(*obj));
  // Answers are remembered by dynamic type alone, so the first hint settles the class until
  // Forget() is called.
  if (auto it = resolved_.find(dynamic); it != resolved_.end()) return it->second;
  const ClassInfo* best = classes_.Find(dynamic);
  if (!best) {
    const ClassInfo* start = classes_.Find(hint);
    if (!start || !start->engineObject) start = classes_.Find(typeid(Object));
    if (!start) return nullptr;
    const ClassInfo* current = start;
    // Goes one level down per round until no derived class matches. An unregistered kind of
    // Behaviour hinted as Component goes from Component to Behaviour and stops there.
    for (bool deeper = true; deeper;) {
      deeper = false;
      for (const ClassInfo* d : current->derived) {
        if (d->engineObject && d->isInstance && d->isInstance(obj)) {
          current = d;
          deeper = true;
          break;
        }
      }
    }
    best = current;
  }
  resolved_.emplace(dynamic, best);
  return best;
}

void ObjectPusher::PushObject(lua_State* L, Object* obj, std::type_index hint) {
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  int id = obj->GetInstanceID();
  lua_rawgeti(L, LUA_REGISTRYINDEX, objectCache_);
  lua_rawgeti(L, -1, id);
  // A cached box counts only if its handle still leads to this very object, not merely because the
  // id matches.
  if (const Box* box = TestBox(L, -1); box && box->object.get() == obj) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  const ClassInfo* cls = Resolve(obj, hint);
  if (!cls) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  Box* box = NewBox(L, *cls, Box::kObject);
  box->objectId = id;
  box->object = Ref<Object>(obj);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, id);
  lua_remove(L, -2);
}

void ObjectPusher::PushNative(lua_State* L, std::shared_ptr<void> ptr, const ClassInfo& cls) {
  if (!ptr) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, nativeCache_);
  lua_pushlightuserdata(L, ptr.get());
  lua_rawget(L, -2);
  if (const Box* box = TestBox(L, -1); box && box->kind == Box::kNative && box->native == ptr) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  Box* box = NewBox(L, cls, Box::kNative);
  box->native = std::move(ptr);
  // ptr is empty after the move, so the key is read from the box.
  lua_pushlightuserdata(L, box->native.get());
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

// Members share their stored box, so equal values are the same userdata; a number without a member
// gets a new box.
void ObjectPusher::PushEnum(lua_State* L, const ClassInfo& cls, int64_t value) {
  if (cls.enumValues != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.enumValues);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
  }
  NewBox(L, cls, Box::kEnum)->enumValue = value;
}

void* ObjectPusher::NativeAs(const Box& box, std::type_index t) {
  if (box.kind != Box::kNative) return nullptr;
  void* p = box.native.get();
  for (const ClassInfo* c = box.cls; c; c = c->base) {
    if (c->type == t) return p;
    // A base part can lie at another address inside the object, so the pointer is converted at
    // each step up.
    if (c->toBase) p = c->toBase(p);
  }
  return nullptr;
}

void ObjectPusher::PushValueTable(lua_State* L, ValueKind kind, const float* values, int count) const {
  // Rows follow the order of ValueKind, so Color, number 2, takes r, g, b, a. count must not
  // exceed the names in its row.
  static const char* const kNames[kValueKinds][4] = {{"x", "y"},           {"x", "y", "z"},
                                                     {"r", "g", "b", "a"}, {"x", "y", "z", "w"},
                                                     {"x", "y", "z", "w"}, {"x", "y", "width", "height"}};
  const char* const* names = kNames[static_cast<int>(kind)];
  lua_createtable(L, 0, count);
  for (int i = 0; i < count; ++i) {
    lua_pushnumber(L, values[i]);
    lua_setfield(L, -2, names[i]);
  }
  int meta = valueMeta(kind);
  if (meta != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    lua_setmetatable(L, -2);
  }
}

std::optional<ObjectPusher::ValueKind> ObjectPusher::ValueKindOf(lua_State* L, int idx) const {
  // Nothing is pushed when there is no metatable, so this return needs no pop.
  if (!lua_getmetatable(L, idx)) return std::nullopt;
  std::optional<ValueKind> kind;
  for (int k = 0; k < kValueKinds && !kind; ++k) {
    if (valueMeta_[k] == LUA_NOREF) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, valueMeta_[k]);
    if (lua_rawequal(L, -1, -2)) kind = static_cast<ValueKind>(k);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return kind;
}

}  // namespace engine::script
