#pragma once
// Sets a build setting for the lifetime of the object, then puts back the value
// it had, so a test leaves the process-wide settings as it found them for the
// tests that run after it in the same process.

#include "game/framework/BuildSettings.h"

#include <string>

namespace testing_support {

class ScopedBuildSetting {
 public:
  ScopedBuildSetting(std::string name, const std::string& value)
      : name_(std::move(name)), old_(LuaFramework::BuildSettings::Get(name_)) {
    known_ = LuaFramework::BuildSettings::Set(name_, value);
  }
  ~ScopedBuildSetting() {
    if (known_) LuaFramework::BuildSettings::Set(name_, old_);
  }
  ScopedBuildSetting(const ScopedBuildSetting&) = delete;
  ScopedBuildSetting& operator=(const ScopedBuildSetting&) = delete;

  // False when no build setting has that name (nothing was set).
  bool known() const { return known_; }

 private:
  std::string name_;
  std::string old_;
  bool known_ = false;
};

}  // namespace testing_support
