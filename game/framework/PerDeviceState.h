#pragma once
// State computed from the running device on first access and kept for the rest
// of the process (or until a test switches devices and resets it).

#include <memory>

namespace LuaFramework {

template <class State>
class PerDeviceState {
 public:
  State& Get() {
    if (!state_) state_ = std::make_unique<State>();
    return *state_;
  }
  void Reset() { state_.reset(); }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace LuaFramework
