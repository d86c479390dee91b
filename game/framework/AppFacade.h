#pragma once
// The process-wide facade: commands and views by message name (one registry,
// guarded by a lock, shared by every facade of the process) and the managers by
// registry name. Everything but the registry lock is main-thread only.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/framework/ControllerCommand.h"
#include "game/framework/Message.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LuaFramework {

class View;

class AppFacade {
 public:
  // The facade, created when absent. Creating one attaches the shared registry
  // and registers the start-up command under "StartUp".
  static AppFacade& Instance();
  // Clears every command and view registration and the manager registry,
  // forgets the host object and discards the facade. Manager components stay.
  static void Shutdown();
  static bool HasInstance();

  using CommandFactory = std::function<std::unique_ptr<ControllerCommand>()>;
  // Runs a new instance of a command class on one message.
  using CommandRunner = std::function<void(const Message&)>;
  void RegisterCommand(const std::string& name, CommandFactory factory);
  // The command every new facade registers under "StartUp". The system's
  // top level sets it (RegisterGameTypes), since it knows the managers.
  static void SetStartUpCommand(CommandFactory factory);
  // The instance for each message lives on the stack: no allocation per message.
  template <class T>
  void RegisterCommand(const std::string& name) {
    RegisterRunner(name, [](const Message& message) {
      T command;
      command.Execute(message);
    });
  }
  void RemoveCommand(const std::string& name);
  void RemoveMultiCommand(std::initializer_list<std::string> names);
  bool HasCommand(const std::string& name) const;

  // Runs the command registered under name on a new instance, then every view
  // registered for it, before returning. Unknown names do nothing.
  void SendMessageCommand(const std::string& name, std::any body = {});
  // The same for a message built by the caller, who may refill and send it
  // again. route remembers the message's command and views between sends
  // (one Route per message name); they are looked up again whenever the
  // registry has changed since, so each send sees the registry as it is.
  struct Route;
  void SendMessageCommand(const Message& message, Route& route);

  void RegisterMessage(View* view, const std::vector<std::string>& names);
  void RemoveMessage(View* view, const std::vector<std::string>& names);

  // The manager registered under name, or a new T added to the host object
  // ("GameManager") and registered. Null when there is no host object.
  template <class T>
  T* AddManager(const std::string& name) {
    if (engine::Component* existing = FindManager(name)) return dynamic_cast<T*>(existing);
    engine::GameObject* host = HostObject();
    if (!host) {
      engine::Log::Error("AppFacade.AddManager failed, no GameManager object: " + name);
      return nullptr;
    }
    T* manager = host->AddComponent<T>();
    managers_[name] = engine::Ref<engine::Component>(manager);
    ++generation_;
    return manager;
  }
  template <class T>
  T* GetManager(const std::string& name) const {
    return dynamic_cast<T*>(FindManager(name));
  }
  void RemoveManager(const std::string& name) {
    managers_.erase(name);
    ++generation_;
  }
  // Changes whenever the manager registry or the facade itself changes, so a
  // caller on a hot path can keep a manager it looked up until then.
  static uint64_t generation() { return generation_; }

  // "StartUp" once: the command is removed after its first run.
  void StartUp();

  // The scene object "GameManager" that carries the managers; looked up by name
  // on first need and remembered.
  engine::GameObject* HostObject();

 private:
  AppFacade();
  void RegisterRunner(const std::string& name, CommandRunner runner);
  engine::Component* FindManager(const std::string& name) const;

  static inline std::map<std::string, engine::Ref<engine::Component>> managers_;
  static inline engine::Ref<engine::GameObject> host_;
  static inline uint64_t generation_ = 0;
};

class View;
struct AppFacade::Route {
  uint64_t version = 0;  // of the registry when looked up; 0: never
  CommandRunner command;
  std::vector<engine::Ref<View>> views;
};

}  // namespace LuaFramework
