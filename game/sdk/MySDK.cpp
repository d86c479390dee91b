#include "game/sdk/MySDK.h"

bool MySDK::BindSDK() {
  // No channel adapter is built into this configuration yet.
  bound_ = false;
  return bound_;
}

void MySDK::InitSDK() {
  if (bound_) initialised_ = true;
}
