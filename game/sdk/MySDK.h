#pragma once
// The SDK facade on the "MySDK" scene object. Its static properties answer the
// build's publishing choices (fixed at build time) and the kind of the channel
// SDK adapter bound at run time.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "game/framework/BuildSettings.h"

class MySDK : public engine::Behaviour {
  ENGINE_TYPE(MySDK)

 public:
  static constexpr PublishSymbol Publish = PublishSymbol::Release;
  static constexpr BTSymbol BT = BTSymbol::BT_3;
  static constexpr AreaSymbol Area = AreaSymbol::Inland;
  static constexpr CashSymbol Cash = CashSymbol::Rmb;
  // This build's publishing channel; its name is the check file's section.
  static constexpr NodeSymbol Node = NodeSymbol::Official;
  // The bound adapter's kind; Default while none is bound.
  static SDKSymbol Sdk() { return sdk_; }

  // Binds the channel SDK adapter of this build; false when none is bound.
  bool BindSDK();
  void InitSDK();
  bool IsInitSuccessful() const { return initialised_; }

 private:
  static inline SDKSymbol sdk_ = SDKSymbol::Default;
  bool bound_ = false;
  bool initialised_ = false;
};
