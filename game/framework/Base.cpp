/*
 * Gives managers and views their way to the facade, the registered managers and the message
 * registry, creating the facade if needed.
 */
#include "game/framework/Base.h"

#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"

namespace LuaFramework {

// The cached pointer is compared, not dereferenced, until it equals the current facade.
AppFacade& Base::facade() {
  // The facade may have been replaced by a restart since it was cached.
  if (!facade_ || !AppFacade::HasInstance() || facade_ != &AppFacade::Instance()) facade_ = &AppFacade::Instance();
  return *facade_;
}

// Fetched as a plain Component; the cast to the manager's own type is left to LookUpManager.
engine::Component* Base::FindManager(const char* name) { return facade().GetManager<engine::Component>(name); }

Manager* Base::TimerManager() { return Cached(timer_, ManagerName::Timer); }
Manager* Base::ThreadManager() { return Cached(thread_, ManagerName::Thread); }
Manager* Base::ObjPoolManager() { return Cached(pool_, ManagerName::ObjectPool); }

void Base::RegisterMessage(View* view, const std::vector<std::string>& names) { facade().RegisterMessage(view, names); }

void Base::RemoveMessage(View* view, const std::vector<std::string>& names) { facade().RemoveMessage(view, names); }

}  // namespace LuaFramework
