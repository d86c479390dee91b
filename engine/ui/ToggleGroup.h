#pragma once
// ToggleGroup: keeps at most one of its toggles on.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/Toggle.h"

#include <vector>

namespace engine {

class ToggleGroup final : public Behaviour {
  ENGINE_TYPE(ToggleGroup)

 public:
  bool allowSwitchOff = false;
  void set_allowSwitchOff(bool v) { allowSwitchOff = v; }

  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // Turns every other toggle of the group off.
  void NotifyToggleOn(Toggle* t, bool sendCallback = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // With switching off forbidden and no toggle on, turns the first one on.
  void EnsureValidState();
  std::vector<Toggle*> toggles() const;

  void Start() override { EnsureValidState(); }

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
