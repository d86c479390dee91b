/*
 * Creates a Lua state, wires the binding layer into it, runs script code there and tears it all
 * down. Code that enters scripts creates a ScriptEntry, notes the stack top, pushes a function and
 * its arguments, and calls it through lua_pcall with the traceback handler kept in the registry. A
 * failed call cuts the stack back to below the handler and becomes a ScriptError. Path lookups
 * instead try raw reads first and treat a raising metatable read as a miss. L_ is null once the VM
 * is closed; closing waits while depth_ is above zero, and Leave then finishes it.
 */
#include "engine/script/ScriptVM.h"

#include "engine/core/Log.h"
#include "engine/script/ClassRegistry.h"
#include "engine/script/EngineModule.h"
#include "engine/script/PathCache.h"
#include "engine/script/ScriptInternal.h"
#include "engine/script/ScriptLoader.h"
#include "engine/script/ScriptRoutines.h"
#include "engine/script/ValueStack.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>

extern "C" int luaopen_cjson(lua_State* L);
extern "C" int luaopen_cjson_safe(lua_State* L);

namespace engine::script {
namespace {

// Registry key of the VM that owns a state.
char g_vmKey;

// One observer serves all VMs of the process, because ReportError is static and has no VM to ask.
// An empty function means nobody is watching.
std::function<void(const std::string&)>& ErrorObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

// An error outside every protected call: LuaJIT lets a C++ exception carry it
// out instead of aborting.
int Panic(lua_State* L) {
  // lua_tostring gives null for a value that is neither string nor number, and std::string must
  // not be built from null.
  const char* message = lua_tostring(L, -1);
  throw ScriptError(std::string("unprotected script error: ") + (message ? message : "?"));
}

// Gives text for any error value: error("x") yields its message, error(nil) yields "nil", and
// error({}) yields "(error object is a table value)".
std::string ErrorText(lua_State* L, int idx) {
  if (const char* s = lua_tostring(L, idx)) return s;
  if (lua_isnil(L, idx)) return "nil";
  return fmt::format("(error object is a {} value)", luaL_typename(L, idx));
}

// Message handler of every protected call: keeps the traceback aside and
// passes the message on unchanged.
int TracebackHandler(lua_State* L) {
  auto* vm = static_cast<ScriptVM*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Level 1 leaves this handler itself out of the traceback. It has to be taken here, since the
  // failing frames are gone once lua_pcall returns.
  luaL_traceback(L, L, nullptr, 1);
  size_t n = 0;
  const char* text = lua_tolstring(L, -1, &n);
  VmInternals::SetTraceback(*vm, std::string(text, n));
  lua_pop(L, 1);
  return 1;
}

// Runs as a Lua C function with the container in slot 1 and the key in slot 2, so that an error
// raised by __index lands in the lua_pcall around it.
int IndexHelper(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

// Restores a stack's top when a call ends, however it ends.
class StackGuard {
 public:
  explicit StackGuard(lua_State* L) : L_(L), base_(lua_gettop(L)) {}
  ~StackGuard() { lua_settop(L_, base_); }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;
  int base() const { return base_; }

 private:
  lua_State* L_;
  int base_;
};

// print writes one info line to the engine log.
int Print(lua_State* L) {
  int n = lua_gettop(L);
  // Looked up on each call, so a script's own tostring is honoured. print(1, nil, "a") logs the
  // three texts separated by tabs.
  lua_getglobal(L, "tostring");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) luaL_addchar(&b, '\t');
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  Log::Info(lua_tostring(L, -1));
  return 0;
}

}  // namespace

// Called when the outermost entry ends. The close comes first because it still uses the members;
// the destructor's own CloseNow then finds L_ null and returns.
void ScriptVM::Leave() {
  if (closeRequested_) CloseNow();
  if (released_) Deleter::Free(this);  // nothing may follow
}

ScriptVM::ScriptVM() {
  L_ = luaL_newstate();
  if (!L_) throw ScriptError("cannot create the script VM: out of memory");
  // Made before the try block because CloseNow reads the anchor without a null check, and the
  // catch below may call it at any later step.
  anchor_ = new detail::VmAnchor{L_, this, 0, 1};
  try {
    // Set before the libraries open, so that an unprotected Lua error during setup arrives as an
    // exception in the catch below.
    lua_atpanic(L_, Panic);
    luaL_openlibs(L_);
    // The address of g_vmKey is the key, which no script string or number can collide with.
    // VmInternals::From reads this entry back.
    lua_pushlightuserdata(L_, &g_vmKey);
    lua_pushlightuserdata(L_, this);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    // The VM travels as the closure's upvalue, so the handler finds it without a registry lookup.
    lua_pushlightuserdata(L_, this);
    lua_pushcclosure(L_, TracebackHandler, 1);
    tracebackRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_pushcfunction(L_, IndexHelper);
    indexRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_pushcfunction(L_, Print);
    lua_setglobal(L_, "print");

    classes_ = std::make_unique<ClassRegistry>(L_);
    values_ = std::make_unique<ValueStack>(*classes_);
    loader_ = std::make_unique<ScriptLoader>();
    loader_->Install(L_);
    routines_ = std::make_unique<ScriptRoutines>(*this);
    paths_ = std::make_unique<PathCache>(L_);
    OpenEngineModule(*this);
    lua_settop(L_, 0);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the state is closed here. Members
    // not yet built are null, which is why CloseNow tests them.
    CloseNow();
    throw;
  }
}

ScriptVM::~ScriptVM() { CloseNow(); }

ScriptVM::Ptr ScriptVM::Create() { return Ptr(new ScriptVM()); }

void ScriptVM::Deleter::operator()(ScriptVM* vm) const {
  // With script code running this only records the request, so the VM object must outlive the C++
  // frames that still use it.
  vm->Close();
  if (vm->depth_ == 0)
    Free(vm);
  else
    vm->released_ = true;  // freed by the outermost entry, on leaving
}

void ScriptVM::Deleter::Free(ScriptVM* vm) { delete vm; }

void ScriptVM::Close() {
  if (depth_ > 0) {
    // From here open() is false and new lookups come back empty, but L_ stays valid so the running
    // code can finish.
    closeRequested_ = true;
    return;
  }
  CloseNow();
}

void ScriptVM::CloseNow() {
  if (!L_) return;
  // Routines stop while L_ is still set, and before the count is taken, so references they give up
  // are not reported as held.
  if (routines_) routines_->StopAll();
  size_t held = anchor_->liveRefs;
  lua_State* L = L_;
  // References released from here on (finalizers included) find the VM gone.
  L_ = nullptr;
  if (paths_) paths_->Abandon();
  anchor_->L = nullptr;
  anchor_->vm = nullptr;
  if (held > 0) Log::Warning(fmt::format("Script VM closed with {0} script references still held", held));
  // Finalizers run in here. One that closes the VM again does no harm, since CloseNow returns on a
  // null L_; the anchor is dropped only afterwards because they may still release references.
  lua_close(L);
  detail::DropAnchor(anchor_);
  anchor_ = nullptr;
}

lua_State* ScriptVM::state() const { return L_; }

// Works from a coroutine's state too, since all threads of one Lua state share the registry. A
// state without the entry gives null.
ScriptVM* VmInternals::From(lua_State* L) {
  lua_pushlightuserdata(L, &g_vmKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* vm = static_cast<ScriptVM*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return vm;
}

void ScriptVM::OpenLibs() {
  if (!L_) return;
  ScriptEntry entry(*this);
  lua_pushcfunction(L_, luaopen_bit);
  ProtectedCall(L_, 0, 0);
  // This is the table behind package.loaded, so require("cjson") finds the codec without searching
  // for a file.
  lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushcfunction(L_, luaopen_cjson);
  ProtectedCall(L_, 0, 1);
  lua_setfield(L_, -2, "cjson");
  lua_pushcfunction(L_, luaopen_cjson_safe);
  ProtectedCall(L_, 0, 1);
  lua_setfield(L_, -2, "cjson.safe");
  lua_pop(L_, 1);
}

int ScriptVM::top() const { return L_ ? lua_gettop(L_) : 0; }

void ScriptVM::SetTop(int index) {
  if (L_) lua_settop(L_, index);
}

// The search path methods need no check for a closed VM, because loader_ lives until the VM object
// is destroyed.
void ScriptVM::AddSearchPath(const std::string& entry) { loader_->Add(entry, false); }

void ScriptVM::AddSearchPathFirst(const std::string& entry) { loader_->Add(entry, true); }

const std::vector<std::string>& ScriptVM::searchPath() const { return loader_->entries(); }

std::optional<std::string> ScriptVM::FindFile(std::string_view name) const { return loader_->Find(name); }

bool VmInternals::LoadChunk(lua_State* L, std::string_view code, const std::string& chunkName) {
  return luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) == 0;
}

void ScriptVM::ProtectedCall(lua_State* L, int nargs, int nresults) {
  // With top 5 and two arguments the function is at 3. The handler goes in at 3, the function
  // moves to 4, and removing slot 3 afterwards slides the results down to where the function was.
  int fn = lua_gettop(L) - nargs;
  lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
  lua_insert(L, fn);
  CallUnderHandler(L, fn, nargs, nresults);
  lua_remove(L, fn);
}

void ScriptVM::CallUnderHandler(lua_State* L, int handler, int nargs, int nresults) {
  if (int status = lua_pcall(L, nargs, nresults, handler)) RaiseCallFailure(L, status, handler);
}

void ScriptVM::RaiseCallFailure(lua_State* L, int status, int handler) {
  // Kept before the text is taken: lua_tostring turns a number into a string in place.
  auto value = std::make_shared<const ScriptRef>(ScriptRef::Capture(L, -1));
  std::string message = ErrorText(L, -1);
  // Drops the handler and the error value together. The message is already copied, as Lua may
  // collect its string after this.
  lua_settop(L, handler - 1);
  // Only a runtime error went through the handler; anything else has no
  // traceback of its own.
  std::string traceback = std::exchange(traceback_, std::string());
  if (status != LUA_ERRRUN) traceback.clear();
  ScriptError error(std::move(message), std::move(traceback));
  error.SetValue(std::move(value));
  throw error;
}

void ScriptVM::DoFile(std::string_view name) {
  if (!L_) throw ScriptError("the script VM is closed");
  ScriptEntry entry(*this);
  int base = lua_gettop(L_);
  std::string error;
  if (!loader_->Load(L_, name, &error)) throw ScriptError(std::move(error));
  ProtectedCall(L_, 0, 0);
  lua_settop(L_, base);
}

std::vector<ScriptValue> ScriptVM::DoString(std::string_view code, std::string_view chunkName) {
  if (!L_) throw ScriptError("the script VM is closed");
  std::vector<ScriptValue> results;
  {
    ScriptEntry entry(*this);
    int base = lua_gettop(L_);
    // The "=" makes Lua use the name as it is: errors read "chunk:3:" and not [string "chunk"]:3:.
    if (!VmInternals::LoadChunk(L_, code, "=" + std::string(chunkName))) {
      std::string message = ErrorText(L_, -1);
      lua_settop(L_, base);
      throw ScriptError(std::move(message));
    }
    ProtectedCall(L_, 0, LUA_MULTRET);
    // Converted inside the entry's scope, because leaving the outermost entry may close the VM and
    // take the stack with it.
    values_->CollectResults(L_, base + 1, &results);
    lua_settop(L_, base);
  }
  return results;
}

void ScriptVM::Start() {
  if (started_ || !L_) return;
  // Set before the script runs, so a nested call, or one after a failure, does not run it again.
  started_ = true;
  ScriptEntry entry(*this);
  int base = lua_gettop(L_);
  lua_getglobal(L_, "require");
  lua_pushliteral(L_, "engine/base");
  ProtectedCall(L_, 1, 0);
  lua_settop(L_, base);
}

void ScriptVM::IndexSlow(lua_State* L, int container, int key) {
  // Through the metatable: __index may run script code, so under a protected
  // call; a read that raises (a strict global table) names nothing.
  lua_rawgeti(L, LUA_REGISTRYINDEX, indexRef_);
  // container must be an absolute or pseudo index; a negative one would shift with the push above.
  lua_pushvalue(L, container);
  lua_rawgeti(L, LUA_REGISTRYINDEX, key);
  // No handler is given, so a read that fails here leaves traceback_ alone. Either way exactly one
  // value is added to the stack.
  if (lua_pcall(L, 2, 1, 0) != 0) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

// For "Game.OnInitOK" with base 4, Game is read from the globals into slot 5 and OnInitOK from
// slot 5 into slot 6. Each part read takes one slot, so a fully walked path ends at base plus its
// number of parts.
int ScriptVM::PushPath(lua_State* L, int base, const PathCache::Path& path) {
  // Each part's value is pushed above its container, which stays below (the
  // caller's stack guard drops them): raw reads first, which is what an
  // ordinary read gives when the field is there or the table has no
  // metatable; the metatable only on a miss.
  int type = LUA_TNIL;
  int container = LUA_GLOBALSINDEX;
  for (int key : path.parts) {
    if (container == LUA_GLOBALSINDEX || type == LUA_TTABLE) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, key);
      lua_rawget(L, container);
      type = lua_type(L, -1);
      if (type == LUA_TNIL && lua_getmetatable(L, container)) {
        // Removes the metatable and the nil of the raw read, so the slow read's value takes the
        // same slot.
        lua_pop(L, 2);
        IndexSlow(L, container, key);
        type = lua_type(L, -1);
      }
    } else if (type == LUA_TUSERDATA) {
      IndexSlow(L, container, key);
      type = lua_type(L, -1);
    } else {
      // A nil, number, string or other value in mid-path ends the walk as a miss.
      lua_pushnil(L);
      return LUA_TNIL;
    }
    container = ++base;
  }
  if (path.parts.empty()) lua_pushnil(L);
  return type;
}

void ScriptVM::LogMiss(const char* what, const std::string& name) const {
  Log::Warning(fmt::format("Lua {0} {1} not found", what, name));
}

template <class R>
R ScriptVM::Lookup(std::string_view path, int type, const char* what, bool logMiss) {
  if (!open()) return {};
  R found;
  const PathCache::Path& p = paths_->Whole(path, depth_ == 0);
  {
    ScriptEntry entry(*this);
    // Declared after the entry and so destroyed before it: the top is restored while the state
    // surely exists.
    StackGuard guard(L_);
    // The type must match exactly, so a table with a __call metamethod is a miss for GetFunction.
    if (PushPath(L_, guard.base(), p) == type) found = R::FromStack(L_, -1);
  }
  if (!found && logMiss) LogMiss(what, p.name);
  return found;
}

ScriptFunction ScriptVM::GetFunction(std::string_view path, bool logMiss) {
  return Lookup<ScriptFunction>(path, LUA_TFUNCTION, "function", logMiss);
}

ScriptTable ScriptVM::GetTable(std::string_view path, bool logMiss) {
  return Lookup<ScriptTable>(path, LUA_TTABLE, "table", logMiss);
}

std::optional<std::vector<ScriptValue>> ScriptVM::CallPath(const PathCache::Path& path,
                                                           std::span<const ScriptValue> args, bool logMiss) {
  std::optional<std::vector<ScriptValue>> results;
  ScriptEntry entry(*this);
  lua_State* L = L_;
  StackGuard guard(L);
  int base = guard.base();
  ValueStack::Reserve(L, args.size() + 4);
  // The handler goes first so nothing has to be moved under the function.
  lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
  if (PushPath(L, base + 1, path) != LUA_TFUNCTION) {
    if (logMiss) LogMiss("function", path.name);
    return results;
  }
  // With base 0 and "Game.OnInitOK", the handler is at 1, Game at 2 and the function at 3. Results
  // replace the function and its arguments, so they start at 3 too.
  int first = base + 1 + static_cast<int>(path.parts.size());  // the function; its containers sit below it
  // Strings, the common arguments, straight; the rest through the conversion.
  for (const ScriptValue& a : args) {
    if (const std::string* text = a.AsString())
      lua_pushlstring(L, text->data(), text->size());
    else
      values_->Push(L, a);
  }
  CallUnderHandler(L, base + 1, static_cast<int>(args.size()), LUA_MULTRET);
  // Engaged even when the function returns nothing, which tells an empty result from a missing
  // function. In that case the top is first - 1 and nothing is collected.
  results.emplace();
  if (lua_gettop(L) >= first) values_->CollectResults(L, first, &*results);
  return results;
}

std::vector<ScriptValue> ScriptVM::Invoke(const ScriptRef& fn, std::span<const ScriptValue> args, int results) {
  std::vector<ScriptValue> out;
  if (!L_) return out;
  {
    ScriptEntry entry(*this);
    lua_State* L = L_;
    int base = lua_gettop(L);
    ValueStack::Reserve(L, args.size() + 3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
    fn.Push(L);
    values_->PushArgs(L, base, args);
    CallUnderHandler(L, base + 1, static_cast<int>(args.size()), results < 0 ? LUA_MULTRET : results);
    // The handler stays at base + 1 after the call, so the results start one slot above it.
    values_->CollectResults(L, base + 2, &out);
    lua_settop(L, base);
  }
  return out;
}

// Unlike IndexSlow, lets a raising read through as ScriptError. With asFunction set the result
// goes there and the returned value stays nil.
ScriptValue ScriptVM::Index(const ScriptRef& table, std::string_view key, ScriptFunction* asFunction) {
  ScriptValue value;
  if (!L_) return value;
  {
    ScriptEntry entry(*this);
    lua_State* L = L_;
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, indexRef_);
    table.Push(L);
    lua_pushlstring(L, key.data(), key.size());
    ProtectedCall(L, 2, 1);
    if (asFunction)
      *asFunction = ScriptFunction::FromStack(L, -1);
    else
      value = values_->ToValue(L, -1);
    lua_settop(L, base);
  }
  return value;
}

void ScriptVM::ReportError(const std::string& text) {
  // Logged before the observer runs, so the text is kept even if the observer throws.
  Log::Error(text);
  if (auto& observer = ErrorObserver()) observer(text);
}

void ScriptVM::SetErrorObserver(std::function<void(const std::string&)> observer) {
  ErrorObserver() = std::move(observer);
}

void ScriptVM::Collect() {
  if (L_) lua_gc(L_, LUA_GCCOLLECT, 0);
}

size_t ScriptVM::memoryBytes() const {
  if (!L_) return 0;
  // Lua reports whole kibibytes and the remaining bytes separately: 3 and 512 make 3584.
  return static_cast<size_t>(lua_gc(L_, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L_, LUA_GCCOUNTB, 0));
}

// Zero after a close, even if holders still exist, because the VM has let go of its anchor.
size_t ScriptVM::liveReferences() const { return anchor_ ? anchor_->liveRefs : 0; }

}  // namespace engine::script
