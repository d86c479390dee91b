#pragma once
// A small HTTP/1.1 server on 127.0.0.1: one thread accepts, one thread per
// connection answers its requests in turn (keep-alive), routing each to the
// endpoint with the longest matching path prefix and applying the fault rules.
// Stop() may be called from any thread (a signal watcher); it closes the
// listening socket and every connection and joins their threads.

#include "apps/devserver/Endpoint.h"
#include "apps/devserver/FaultRules.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();

  void AddEndpoint(std::unique_ptr<Endpoint> endpoint);
  FaultRules& faults() { return faults_; }
  // Writes one line per answered request to out ("GET /417/check.now 200 123 0.42ms":
  // method, target, status or "drop", body bytes sent, duration); null writes none.
  // out must outlive the server.
  void SetAccessLog(std::FILE* out) { accessLog_ = out; }

  // Binds 127.0.0.1:port (0 picks a free port); false with *error.
  bool Listen(int port, std::string* error);
  int port() const { return port_; }
  // Accepts and serves until Stop().
  void Run();
  void Stop();

 private:
  void Serve(int socket);
  // Sends the answer; false when the connection must close. *status and *sent say what went out.
  bool Answer(int socket, const HttpRequest& request, int* status, int64_t* sent);
  void LogAccess(const HttpRequest& request, int status, int64_t sent, double seconds);
  Endpoint* Route(const std::string& path) const;
  // Waits up to seconds, less when the server stops; false when it stopped.
  bool Sleep(double seconds);

  std::vector<std::unique_ptr<Endpoint>> endpoints_;
  FaultRules faults_;
  std::FILE* accessLog_ = nullptr;
  int listen_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::set<int> sockets_;
  std::vector<std::thread> threads_;
};

}  // namespace devserver
