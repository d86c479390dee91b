#pragma once
// Reproducible frame-stepped runs: game time stands still while a transfer the
// frame waits on is outstanding, so the same package, servers and input give
// the same frames whatever the network's speed.

#include <string>

namespace engine {

// Blocks between frames until every HTTP request in flight has ended (its
// completion still arrives in the next frame's EarlyUpdate, as always) or has
// been waited on for limitSeconds in all, and then until the background work
// the frames wait on (engine/core/PendingWork.h: connections being opened,
// background tasks) has ended, for at most limitSeconds more; local reads are
// already waited for by the frame itself. A request or a piece of work that
// outlives its limit is logged once as a warning and runs on in real time.
// Main thread only.
void WaitForTransfers(double limitSeconds);

}  // namespace engine
