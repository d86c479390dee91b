#pragma once
// ScriptVM: one Lua virtual machine (LuaJIT) with the engine's binding layer.
//
//   ScriptVM::Ptr owner = ScriptVM::Create();   // standard libraries, loader, "Engine" module
//   ScriptVM& vm = *owner;
//   vm.OpenLibs();                     // bit operations, "cjson" and "cjson.safe"
//   vm.Class<Counter>("Game.Counter").Method("Add", &Counter::Add);   // ScriptClass.h
//   vm.AddSearchPath(dir);             // where script files are looked up
//   vm.Start();                        // the layer's base script, then "Main" when found
//   vm.GetFunction("Game.OnInitOK").Call();
//
// Every entry into script code runs under a protected call with a traceback
// handler; a script error becomes a ScriptError. The VM may be closed while
// script code is running (a script asking to close its own VM): the close then
// waits until the outermost call into the VM has returned, and so does the
// release of its owner (ScriptVM::Ptr, the only way to hold one). Main thread
// only. The binding layer's internals are in ScriptInternal.h.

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
class ValueStack;
class ScriptLoader;
class ScriptRoutines;
template <class T>
class ClassBuilder;
template <class E>
class EnumBuilder;

class ScriptVM {
  struct Deleter {
    void operator()(ScriptVM* vm) const;
    static void Free(ScriptVM* vm);
  };

 public:
  // The one way to own a VM: dropping the owner closes the VM and frees it once
  // no script code of it runs any more (at once when none does), so a script
  // that makes its owner let go (closing its own VM) keeps running to its end.
  using Ptr = std::unique_ptr<ScriptVM, Deleter>;

  // A VM with LuaJIT's standard libraries, the layer's file loader and print,
  // and the engine module ("Engine": objects, transforms, vectors, colours,
  // time, application, log, script routines). Throws ScriptError when the VM
  // cannot be created.
  static Ptr Create();
  ScriptVM(const ScriptVM&) = delete;
  ScriptVM& operator=(const ScriptVM&) = delete;

  // Closes the VM (deferred while script code runs, see above): script routines
  // stop, every reference into the VM dies, and the number of references still
  // held is written to the log.
  void Close();
  // Open and not asked to close.
  bool open() const { return L_ && !closeRequested_; }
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
  // Throws ScriptError. Inline: the socket events of every frame come here.
  std::optional<std::vector<ScriptValue>> CallFunction(std::string_view path, std::span<const ScriptValue> args,
                                                       bool logMiss = true) {
    if (!open()) return std::nullopt;
    return CallPath(paths_->Whole(path, depth_ == 0), args, logMiss);
  }
  // The same for module + "." + function, without building the path. An empty
  // module names nothing (it is not the global table).
  std::optional<std::vector<ScriptValue>> CallFunction(std::string_view module, std::string_view function,
                                                       std::span<const ScriptValue> args, bool logMiss = true) {
    if (!open()) return std::nullopt;
    return CallPath(paths_->Member(module, function, depth_ == 0), args, logMiss);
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

 private:
  // The binding layer's access (ScriptInternal.h).
  friend class VmInternals;
  friend class ScriptEntry;

  ScriptVM();
  ~ScriptVM();

  void CloseNow();
  // The outermost entry is gone: performs a requested close, frees a released VM.
  void Leave();
  // Calls the function below nargs arguments on top of L's stack under the
  // traceback handler; leaves nresults results (LUA_MULTRET: all). Throws
  // ScriptError with the stack restored below the function.
  void ProtectedCall(lua_State* L, int nargs, int nresults);
  // lua_pcall of the function above handler (the traceback handler's index);
  // on failure restores the stack below the handler and throws ScriptError.
  void CallUnderHandler(lua_State* L, int handler, int nargs, int nresults);
  [[noreturn]] void RaiseCallFailure(lua_State* L, int status, int handler);
  std::vector<ScriptValue> Invoke(const ScriptRef& fn, std::span<const ScriptValue> args, int results);
  ScriptValue Index(const ScriptRef& table, std::string_view key, ScriptFunction* asFunction);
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
  std::unique_ptr<ValueStack> values_;
  std::unique_ptr<ScriptLoader> loader_;
  std::unique_ptr<ScriptRoutines> routines_;
  std::unique_ptr<PathCache> paths_;
  int tracebackRef_ = -1;
  int indexRef_ = -1;
  std::string traceback_;
  int depth_ = 0;
  bool closeRequested_ = false;
  bool released_ = false;
  bool started_ = false;
};

}  // namespace engine::script
