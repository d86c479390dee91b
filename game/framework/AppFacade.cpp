/*
 * Delivers named messages to at most one command and then to the views registered for the name.
 * AppFacade forwards registration and sending to a process-wide Controller, whose mutex guards the
 * tables and whose version counter moves with every change. A Route keeps the result of a lookup,
 * so repeated sends skip the lock and the search until the version differs. The facade itself is
 * created on the first Instance() and can be created anew after Shutdown.
 */
#include "game/framework/AppFacade.h"

#include "game/framework/Base.h"
#include "game/framework/NotiConst.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace LuaFramework {
namespace {

// The command and view registry shared by every facade of the process.
class Controller {
 public:
  static Controller& Instance() {
    static Controller controller;
    return controller;
  }

  void RegisterCommand(const std::string& name, AppFacade::CommandRunner runner) {
    std::lock_guard lock(mutex_);
    // A second registration under the same name replaces the first, so a name has one command,
    // whereas views accumulate.
    commands_[name] = std::move(runner);
    Changed();
  }
  void RemoveCommand(const std::string& name) {
    std::lock_guard lock(mutex_);
    commands_.erase(name);
    Changed();
  }
  bool HasCommand(const std::string& name) {
    std::lock_guard lock(mutex_);
    return commands_.count(name) != 0;
  }
  void RegisterView(View* view, const std::vector<std::string>& names) {
    std::lock_guard lock(mutex_);
    // A view has a single entry whose names are merged: registering A, B and then B, C leaves A,
    // B, C, so one message reaches the view once.
    auto& entry = FindOrAdd(view);
    for (const auto& n : names)
      if (std::find(entry.second.begin(), entry.second.end(), n) == entry.second.end()) entry.second.push_back(n);
    Changed();
  }
  void RemoveView(View* view, const std::vector<std::string>& names) {
    std::lock_guard lock(mutex_);
    for (auto& entry : views_) {
      if (entry.first.get() != view) continue;
      for (const auto& n : names) std::erase(entry.second, n);
    }
    // Besides entries that have just lost their last name, this drops those whose view was
    // destroyed without unregistering.
    std::erase_if(views_, [](const auto& e) { return !e.first || e.second.empty(); });
    Changed();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    commands_.clear();
    views_.clear();
    Changed();
  }

  // The command and views for a message are looked up under the lock and run
  // after it is released, so a handler may send messages itself.
  void Dispatch(const Message& message) {
    // A fresh Route forces a lookup as long as its initial version differs from the counter, which
    // starts at 1 and grows.
    AppFacade::Route route;
    Dispatch(message, route);
  }
  // Only the version is compared, not the name, so a Route must be kept for one message name;
  // reused for another with no registration in between, it would run the first name's handlers.
  void Dispatch(const Message& message, AppFacade::Route& route) {
    // A view destroyed since the lookup has an empty Ref and is skipped, as a
    // fresh lookup would skip it.
    if (route.version != version_.load(std::memory_order_acquire)) Lookup(message.Name(), route);
    // The route holds copies, so a view that this command unregisters still receives the current
    // message.
    if (route.command) route.command(message);
    for (auto& view : route.views)
      if (View* v = view.get()) v->OnMessage(message);
  }

 private:
  void Lookup(const std::string& name, AppFacade::Route& route) {
    std::lock_guard lock(mutex_);
    // Changes are counted under the same lock, so this number belongs to exactly the tables copied
    // below; relaxed order is enough because the mutex already orders the accesses. A later change
    // makes the route stale.
    route.version = version_.load(std::memory_order_relaxed);
    route.command = nullptr;
    route.views.clear();
    if (auto it = commands_.find(name); it != commands_.end()) route.command = it->second;
    for (const auto& [view, names] : views_)
      if (view && std::find(names.begin(), names.end(), name) != names.end()) route.views.push_back(view);
  }
  // Under the lock.
  void Changed() { version_.fetch_add(1, std::memory_order_release); }

  // The returned reference points into views_, so it may be used only while the lock is held and
  // before another entry is added or erased.
  std::pair<engine::Ref<View>, std::vector<std::string>>& FindOrAdd(View* view) {
    for (auto& entry : views_)
      if (entry.first.get() == view) return entry;
    views_.emplace_back(engine::Ref<View>(view), std::vector<std::string>{});
    return views_.back();
  }

  std::mutex mutex_;
  std::atomic<uint64_t> version_{1};  // changes with every registration
  std::map<std::string, AppFacade::CommandRunner> commands_;
  std::vector<std::pair<engine::Ref<View>, std::vector<std::string>>> views_;  // registration order
};

std::unique_ptr<AppFacade>& InstanceSlot() {
  static std::unique_ptr<AppFacade> instance;
  return instance;
}

}  // namespace

static AppFacade::CommandFactory& StartUpFactory() {
  static AppFacade::CommandFactory factory;
  return factory;
}

void AppFacade::SetStartUpCommand(CommandFactory factory) { StartUpFactory() = std::move(factory); }

// The factory is read at construction, so SetStartUpCommand has to come before the first
// Instance(); a later call counts only for a facade made after Shutdown.
AppFacade::AppFacade() {
  if (StartUpFactory()) RegisterCommand(NotiConst::START_UP, StartUpFactory());
}

AppFacade& AppFacade::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) slot.reset(new AppFacade());
  return *slot;
}

bool AppFacade::HasInstance() { return InstanceSlot() != nullptr; }

void AppFacade::Shutdown() {
  // The Controller outlives the facade, so its tables are emptied explicitly; otherwise the next
  // facade would inherit old commands and views. The start-up factory is kept, and the next
  // constructor registers it again.
  Controller::Instance().Clear();
  managers_.clear();
  host_.reset();
  InstanceSlot().reset();
  ++generation_;
}

void AppFacade::RegisterCommand(const std::string& name, CommandFactory factory) {
  // Each message gets its own command object, destroyed after Execute, so a command can't carry
  // state in its members from one message to the next. An empty factory or a null result ignores
  // the message.
  RegisterRunner(name, [factory = std::move(factory)](const Message& message) {
    if (std::unique_ptr<ControllerCommand> command = factory ? factory() : nullptr) command->Execute(message);
  });
}

void AppFacade::RegisterRunner(const std::string& name, CommandRunner runner) {
  Controller::Instance().RegisterCommand(name, std::move(runner));
}

void AppFacade::RemoveCommand(const std::string& name) { Controller::Instance().RemoveCommand(name); }

void AppFacade::RemoveMultiCommand(std::initializer_list<std::string> names) {
  for (const auto& n : names) RemoveCommand(n);
}

bool AppFacade::HasCommand(const std::string& name) const { return Controller::Instance().HasCommand(name); }

void AppFacade::SendMessageCommand(const std::string& name, std::any body) {
  Controller::Instance().Dispatch(Message(name, std::move(body)));
}

void AppFacade::SendMessageCommand(const Message& message, Route& route) {
  Controller::Instance().Dispatch(message, route);
}

void AppFacade::RegisterMessage(View* view, const std::vector<std::string>& names) {
  if (view) Controller::Instance().RegisterView(view, names);
}

void AppFacade::RemoveMessage(View* view, const std::vector<std::string>& names) {
  if (view) Controller::Instance().RemoveView(view, names);
}

void AppFacade::StartUp() {
  SendMessageCommand(NotiConst::START_UP);
  // Removed after it has run, so a second StartUp finds no command unless one was registered
  // again; views registered for the name would still hear the message.
  RemoveMultiCommand({NotiConst::START_UP});
}

engine::GameObject* AppFacade::HostObject() {
  // The search by name is repeated while the Ref is empty, so a host created later is still found.
  if (!host_) host_ = engine::Ref<engine::GameObject>(engine::GameObject::Find("GameManager"));
  return host_.get();
}

engine::Component* AppFacade::FindManager(const std::string& name) const {
  auto it = managers_.find(name);
  return it == managers_.end() ? nullptr : it->second.get();
}

}  // namespace LuaFramework
