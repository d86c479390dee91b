/*
 * Holds a frame-stepped host between frames, first on HTTP through TransferDriver::Settle, then on
 * PendingWork.
 */
#include "engine/web/Transfers.h"

#include "engine/core/Log.h"
#include "engine/core/PendingWork.h"
#include "engine/web/TransferDriver.h"

#include <fmt/format.h>

namespace engine {

void WaitForTransfers(double limitSeconds) {
  auto limit =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limitSeconds));
  TransferDriver* driver = TransferDriver::Get();
  // With no driver or nothing in flight, HTTP uses none of the time; either way the background
  // wait below gets the full limit.
  if (driver && driver->httpCount() > 0 && !driver->Settle(limit))
    Log::Warning(fmt::format("A request is still in flight after {} s: game time goes on without it", limitSeconds));
  if (PendingWork::Count() > 0 && !PendingWork::WaitIdle(limit))
    Log::Warning(
        fmt::format("Background work is still pending after {} s: game time goes on without it", limitSeconds));
}

}  // namespace engine
