#pragma once
// IoService: the process-wide I/O context of the network clients and the one
// thread that runs it. Started on first use; at exit the thread stops and
// whatever is still in flight is dropped. Completions of every socket run on
// that thread: they may touch only their own connection's state and locked
// queues, never scene objects or script state.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <thread>

namespace engine::net {

class IoService {
 public:
  static IoService& Get();
  ~IoService();
  IoService(const IoService&) = delete;
  IoService& operator=(const IoService&) = delete;

  boost::asio::io_context& context() { return context_; }
  // True on the I/O thread.
  bool onIoThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  IoService();

  boost::asio::io_context context_{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace engine::net
