#pragma once
// ScriptVM: one Lua virtual machine (LuaJIT) with the engine's binding layer.
//
//   ScriptVM vm;                       // standard libraries, loader, "Engine" module
//   vm.OpenLibs();                     // bit operations, "cjson" and "cjson.safe"
//   vm.Class<Counter>("Game.Counter").Method("Add", &Counter::Add);   // ScriptClass.h
//   vm.AddSearchPath(dir);             // where script files are looked up
//   vm.Start();                        // the layer's base script, then "Main" when found
//   vm.GetFunction("Game.OnInitOK").Call();
//
// Every entry into script code runs under a protected call with a traceback
// handler; a script error becomes a ScriptError. The VM may be closed while
// script code is running (a script asking to close its own VM): the close then
// waits until the outermost call into the VM has returned. Main thread only.

#include "engine/script/PathCache.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptRef.h"
#include "engine/script/ScriptTable.h"
#include "engine/script/ScriptValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace engine::script {

class ClassRegistry;
class ScriptLoader;
class ScriptRoutines;
template <class T>
class ClassBuilder;
template <class E>
class EnumBuilder;

class ScriptVM {
 public:
  // Creates the VM with LuaJIT's standard libraries, the layer's file loader and
  // print, and the engine module ("Engine": objects, transforms, vectors, colours,
  // time, application, log, script routines). Throws ScriptError when the VM
  // cannot be created.
  ScriptVM();
  ~ScriptVM();
  ScriptVM(const ScriptVM&) = delete;
  ScriptVM& operator=(const ScriptVM&) = delete;

  // Ends a VM owned by the caller: closes it, and frees it once no script code
  // of it is running any more (at once when none is).
  static void Dispose(std::unique_ptr<ScriptVM> vm);

  // Closes the VM (deferred while script code runs, see above): script routines
  // stop, every reference into the VM dies, and the number of references still
  // held is written to the log.
  void Close();
  // Open and not asked to close.
  bool open() const;
  // The main Lua state; null once closed.
  lua_State* state() const;

  // The native libraries: the bit operations, and the JSON codec stored in the
  // loaded-modules table as "cjson" and its non-throwing variant as "cjson.safe".
  void OpenLibs();
  int top() const;
  void SetTop(int index);

  // Script files. A search path entry is a directory ("dir" means "dir/?.lua")
  // or a template with "?"; a script name replaces "?" ("Game/Main", or the
  // module name of require with its dots turned into "/"). The first existing
  // file wins; the layer's own scripts come last.
  void AddSearchPath(const std::string& entry);
  void AddSearchPathFirst(const std::string& entry);
  const std::vector<std::string>& searchPath() const;
  // The file a script name resolves to, or nothing.
  std::optional<std::string> FindFile(std::string_view name) const;

  // Runs a script file found on the search path. Throws ScriptError (a missing
  // file included).
  void DoFile(std::string_view name);
  // Runs a chunk of code and returns its results. Throws ScriptError.
  std::vector<ScriptValue> DoString(std::string_view code, std::string_view chunkName = "chunk");
  // Runs the layer's base script once: script routines, frame beats, and then the
  // scripts' entry file "Main" when the search path has one. Throws ScriptError.
  void Start();
  bool started() const { return started_; }

  // Lookups by dotted path: "Game.OnInitOK" is field OnInitOK of the global
  // table Game, read as scripts read it (a module whose functions come through
  // its metatable's __index is found; such a read runs under a protected call,
  // and one that raises counts as a miss). A path with an empty part (".f",
  // "A..f") names nothing. A miss is logged unless logMiss is false; the
  // result is then empty. The interned parts of each path are kept while the
  // VM lives.
  ScriptFunction GetFunction(std::string_view path, bool logMiss = true);
  ScriptTable GetTable(std::string_view path, bool logMiss = true);
  // Looks a function up and calls it with args; nothing when it is missing.
  // Throws ScriptError.
  std::optional<std::vector<ScriptValue>> CallFunction(std::string_view path, std::span<const ScriptValue> args,
                                                       bool logMiss = true) {
    if (!open()) return std::nullopt;
    return CallPath(paths_->Whole(path), args, logMiss);
  }
  // The same for module + "." + function, without building the path. An empty
  // module names nothing (it is not the global table).
  std::optional<std::vector<ScriptValue>> CallFunction(std::string_view module, std::string_view function,
                                                       std::span<const ScriptValue> args, bool logMiss = true) {
    if (!open()) return std::nullopt;
    return CallPath(paths_->Member(module, function), args, logMiss);
  }

  // Script errors that the layer catches itself (in routines, frame beats,
  // event handlers, engine hooks) are logged through ReportError; a host may
  // watch them (a test runner fails the run on the first).
  static void ReportError(const std::string& text);
  static void SetErrorObserver(std::function<void(const std::string& text)> observer);

  // A full garbage-collection cycle.
  void Collect();
  // Bytes in use by the VM.
  size_t memoryBytes() const;
  // Registry slots held by ScriptRef holders right now.
  size_t liveReferences() const;

  // Class and enumeration registration (defined in ScriptClass.h).
  template <class T>
  ClassBuilder<T> Class(std::string_view scriptName);
  template <class E>
  EnumBuilder<E> Enum(std::string_view scriptName);

  ClassRegistry& classes() { return *classes_; }
  ScriptRoutines& routines() { return *routines_; }

  // ---- binding layer internals ----

  // The VM that owns L (any of its threads), or null.
  static ScriptVM* From(lua_State* L);
  detail::VmAnchor* anchor() const { return anchor_; }
  // Pushes a value onto L's stack.
  void Push(lua_State* L, const ScriptValue& value);
  // Makes room for slots more values on L's stack; throws ScriptError when it cannot.
  void ReserveStack(lua_State* L, size_t slots);
  // Appends the values from first up to the top of L's stack.
  void CollectResults(lua_State* L, int first, std::vector<ScriptValue>* out);
  // Pushes the arguments of a call; on failure restores the stack to base.
  void PushArgs(lua_State* L, int base, std::span<const ScriptValue> args);
  // The value at idx of L's stack.
  ScriptValue ToValue(lua_State* L, int idx);
  // Calls the function below nargs arguments on top of L's stack under the
  // traceback handler; leaves nresults results (LUA_MULTRET: all). Throws
  // ScriptError with the stack restored below the function. Callers hold an
  // Entry for as long as they use the stack.
  void ProtectedCall(lua_State* L, int nargs, int nresults);
  // Loads a chunk and leaves it on the stack; false with the message pushed
  // instead.
  bool LoadChunk(lua_State* L, std::string_view code, const std::string& chunkName);
  // The traceback of the last error caught by the traceback handler.
  std::string TakeTraceback();
  void SetTraceback(std::string traceback);
  // Calls the function fn refers to (see ScriptFunction::Invoke).
  std::vector<ScriptValue> Invoke(const ScriptRef& fn, std::span<const ScriptValue> args, int results);
  // table[key] with metamethods, under a protected call. With asFunction set,
  // a function result is stored there instead of being returned.
  ScriptValue Index(const ScriptRef& table, std::string_view key, ScriptFunction* asFunction);

  // Marks script code running; the outermost one performs a requested close
  // (and frees a disposed VM) when it ends. Nothing of the VM may be touched
  // after the outermost Entry is gone.
  class Entry {
   public:
    explicit Entry(ScriptVM& vm) : vm_(vm) { ++vm_.depth_; }
    ~Entry() {
      if (--vm_.depth_ == 0 && (vm_.closeRequested_ || vm_.disposed_)) vm_.Leave();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    ScriptVM& vm_;
  };

 private:
  void CloseNow();
  // The outermost Entry is gone: performs a requested close, frees a disposed VM.
  void Leave();
  // lua_pcall of the function above handler (the traceback handler's index);
  // on failure restores the stack below the handler and throws ScriptError.
  void CallUnderHandler(lua_State* L, int handler, int nargs, int nresults);
  [[noreturn]] void RaiseCallFailure(lua_State* L, int status, int handler);
  // Pushes field key (a registry reference) of the value at container, read
  // through its metatable; nil when the read raises.
  void IndexSlow(lua_State* L, int container, int key);
  // Pushes the value a path names (nil for none), leaving the tables it went
  // through below it, and returns its Lua type. base: L's top.
  int PushPath(lua_State* L, int base, const PathCache::Path& path);
  template <class R>
  R Lookup(std::string_view path, int type, const char* what, bool logMiss);
  std::optional<std::vector<ScriptValue>> CallPath(const PathCache::Path& path, std::span<const ScriptValue> args,
                                                   bool logMiss);
  void LogMiss(const char* what, const std::string& name) const;

  lua_State* L_ = nullptr;
  detail::VmAnchor* anchor_ = nullptr;
  std::unique_ptr<ClassRegistry> classes_;
  std::unique_ptr<ScriptLoader> loader_;
  std::unique_ptr<ScriptRoutines> routines_;
  std::unique_ptr<PathCache> paths_;
  int tracebackRef_ = -1;
  int indexRef_ = -1;
  std::string traceback_;
  int depth_ = 0;
  bool closeRequested_ = false;
  bool disposed_ = false;
  bool started_ = false;
};

}  // namespace engine::script
