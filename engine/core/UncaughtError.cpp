#include "engine/core/UncaughtError.h"

#include <utility>

namespace engine {
namespace {
std::function<void(std::exception_ptr)>& Observer() {
  static std::function<void(std::exception_ptr)> observer;
  return observer;
}
}  // namespace

void SetUncaughtErrorObserver(std::function<void(std::exception_ptr)> observer) { Observer() = std::move(observer); }

void NotifyUncaughtError(std::exception_ptr error) noexcept {
  try {
    if (auto& observer = Observer()) observer(std::move(error));
  } catch (...) {
    // An observer that fails has nothing more to say.
  }
}

}  // namespace engine
