/*
 * Gives derived classes access to the facade and its managers, looking each manager up by name on
 * first use and keeping the reference.
 */
#include "game/startup/Base.h"

#include "game/audio/MusicManager.h"
#include "game/net/NetworkManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaManager.h"
#include "game/startup/AppFacade.h"
#include "game/startup/ManagerName.h"

namespace LuaFramework {

AppFacade& Base::facade() {
  // The facade may have been replaced by a restart since it was cached.
  if (!facade_ || !AppFacade::HasInstance() || facade_ != &AppFacade::Instance()) facade_ = &AppFacade::Instance();
  return *facade_;
}

template <class T>
T* Base::Cached(engine::Ref<T>& slot, const char* name) {
  // A filled slot is returned without consulting the facade. An empty one is looked up again on
  // each call, so a manager registered late is still found.
  if (!slot) slot = engine::Ref<T>(facade().GetManager<T>(name));
  return slot.get();
}

LuaManager* Base::GetLuaManager() { return Cached(lua_, ManagerName::Lua); }
ResourceManager* Base::ResManager() { return Cached(res_, ManagerName::Resource); }
NetworkManager* Base::NetManager() { return Cached(net_, ManagerName::Network); }
MusicManager* Base::GetMusicManager() { return Cached(music_, ManagerName::Music); }
// StartUpCommand adds no manager under the timer, thread and pool names; these lookups depend on
// other code registering one.
Manager* Base::TimerManager() { return Cached(timer_, ManagerName::Timer); }
Manager* Base::ThreadManager() { return Cached(thread_, ManagerName::Thread); }
Manager* Base::ObjPoolManager() { return Cached(pool_, ManagerName::ObjectPool); }

void Base::RegisterMessage(View* view, const std::vector<std::string>& names) { facade().RegisterMessage(view, names); }

void Base::RemoveMessage(View* view, const std::vector<std::string>& names) { facade().RemoveMessage(view, names); }

}  // namespace LuaFramework
