#pragma once
// What the frame catches and logs (an exception out of a lifecycle call, a
// frame hook or a routine) goes on to one observer too, so a host can fail its
// run on it: the client fails on a script error nothing in the scripts caught.

#include <exception>
#include <functional>

namespace engine {

void SetUncaughtErrorObserver(std::function<void(std::exception_ptr)> observer);
// Called by the frame after logging the failure; never throws.
void NotifyUncaughtError(std::exception_ptr error) noexcept;

}  // namespace engine
