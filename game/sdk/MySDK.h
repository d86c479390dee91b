#pragma once
// The SDK facade on the "MySDK" scene object.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

class MySDK : public engine::Behaviour {
  ENGINE_TYPE(MySDK)

 public:
  // Binds the channel SDK adapter of this build; false when none is bound.
  bool BindSDK();
  void InitSDK();
  bool IsInitSuccessful() const { return initialised_; }

 private:
  bool bound_ = false;
  bool initialised_ = false;
};
