/*
 * Interface through which ChannelSdk reports its answers; all handlers are pure virtual, so an
 * implementer must define each one.
 */
#pragma once
// What the channel login SDK calls back, always on the main thread.

#include "engine/channelsdk/ChannelSdkTypes.h"

#include <string>

namespace engine::channelsdk {

class ChannelSdkListener {
 public:
  virtual ~ChannelSdkListener() = default;
  virtual void OnInitSuccess() = 0;
  virtual void OnInitFailed(const std::string& message) = 0;
  virtual void OnLoginSuccess(const ChannelUser& user) = 0;
  // Also receives a cancelled login, which differs from other failures only by its message,
  // ChannelSdk::kCancelMessage.
  virtual void OnLoginFailed(const std::string& message) = 0;
  virtual void OnSwitchAccountSuccess(const ChannelUser& user) = 0;
  virtual void OnLogoutSuccess() = 0;
  virtual void OnSucceed(const std::string& text) = 0;
  virtual void OnFailed(const std::string& text) = 0;
  virtual void OnExit() = 0;
  virtual void OnPrivacyAgree() = 0;
  virtual void OnPrivacyRefuse() = 0;
};

}  // namespace engine::channelsdk
