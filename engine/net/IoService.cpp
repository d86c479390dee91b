#include "engine/net/IoService.h"

#include "engine/core/Log.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <exception>

namespace engine::net {

IoService& IoService::Get() {
  static IoService service;
  return service;
}

IoService::IoService() : work_(context_.get_executor()) {
  // OpenSSL tears itself down at exit; started before this service, it does so
  // after the thread below has ended and released what it held of OpenSSL.
  // Started later (by the first TLS connection) it would go first, and the
  // thread's state would be left behind.
  OPENSSL_init_ssl(0, nullptr);
  thread_ = std::thread([this] {
    // The TLS connections and the WebSocket random source leave OpenSSL state
    // on this thread; it is released here, not at process exit.
    struct ReleaseTlsState {
      ~ReleaseTlsState() { OPENSSL_thread_stop(); }
    } release;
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
