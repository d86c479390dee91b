#include "engine/ui/EventTrigger.h"

namespace engine {

void EventTrigger::RemoveListeners(EventTriggerType type) {
  std::erase_if(entries_, [type](const Entry& e) { return e.type == type; });
}

void EventTrigger::Fire(EventTriggerType type, BaseEventData& e) {
  auto snapshot = entries_;  // a callback may add or remove listeners
  for (const Entry& entry : snapshot)
    if (entry.type == type && entry.fn) entry.fn(e);
}

}  // namespace engine
