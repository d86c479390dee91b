#include "engine/web/Transfers.h"

#include "engine/core/Log.h"
#include "engine/web/TransferDriver.h"

#include <fmt/format.h>

namespace engine {

void WaitForTransfers(double limitSeconds) {
  TransferDriver* driver = TransferDriver::Get();
  if (!driver || driver->httpCount() == 0) return;
  auto limit =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limitSeconds));
  if (!driver->Settle(limit))
    Log::Warning(fmt::format("A request is still in flight after {} s: game time goes on without it", limitSeconds));
}

}  // namespace engine
