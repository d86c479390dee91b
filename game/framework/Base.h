#pragma once
// Base of managers and views: cached access to the facade and to the managers
// registered with it.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace LuaFramework {

class AppFacade;
class LuaManager;
class ResourceManager;
class NetworkManager;
class MusicManager;
class Manager;
class View;

class Base : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "Base"; }

  // The facade, fetched on first use and cached.
  AppFacade& facade();

  // Each looks the manager up under its registry name on first use and
  // remembers a found one; absent while none is registered. The typed ones are
  // defined inline in their manager's header, so this layer needs none of them.
  LuaManager* GetLuaManager();
  ResourceManager* ResManager();
  NetworkManager* NetManager();
  MusicManager* GetMusicManager();
  // Never registered in this system: always absent.
  Manager* TimerManager();
  Manager* ThreadManager();
  Manager* ObjPoolManager();

  void RegisterMessage(View* view, const std::vector<std::string>& names);
  void RemoveMessage(View* view, const std::vector<std::string>& names);

 private:
  template <class T>
  T* Cached(engine::Ref<T>& slot, const char* name) {
    if (!slot) slot = engine::Ref<T>(LookUpManager<T>(name));
    return slot.get();
  }
  template <class T>
  T* LookUpManager(const char* name) {
    return dynamic_cast<T*>(FindManager(name));
  }
  engine::Component* FindManager(const char* name);

  AppFacade* facade_ = nullptr;
  engine::Ref<LuaManager> lua_;
  engine::Ref<ResourceManager> res_;
  engine::Ref<NetworkManager> net_;
  engine::Ref<MusicManager> music_;
  engine::Ref<Manager> timer_, thread_, pool_;
};

class Manager : public Base {
 public:
  std::string_view TypeName() const override { return "Manager"; }
};

class View : public Base {
 public:
  std::string_view TypeName() const override { return "View"; }
  virtual void OnMessage(const class Message& message) {}
};

}  // namespace LuaFramework
