#pragma once
// The sentinel of tests that assert that nothing more came of something (a
// second loss event, a late completion): instead of sleeping, wait until the
// network I/O thread has run the work queued on it before the call, and the
// main thread has taken, frame by frame, everything that work handed it.

#include "tests/support/TestEngine.h"

namespace testing_support {

// False when that did not happen within `seconds`.
bool SettleNetwork(TestEngine& engine, double seconds = 10.0);

}  // namespace testing_support
