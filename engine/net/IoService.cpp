#include "engine/net/IoService.h"

#include "engine/core/Log.h"

#include <exception>

namespace engine::net {

IoService& IoService::Get() {
  static IoService service;
  return service;
}

IoService::IoService() : work_(context_.get_executor()) {
  thread_ = std::thread([this] {
    for (;;) {
      try {
        context_.run();
        return;
      } catch (const std::exception& e) {
        // A completion handler must not end the I/O thread for every connection.
        Log::Error(std::string("I/O thread: ") + e.what());
      }
    }
  });
}

IoService::~IoService() {
  work_.reset();
  context_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace engine::net
