#pragma once
// The background thread that writes and hashes streamed downloads, so the main
// thread only copies bytes into blocks. Tasks run one at a time in the order
// posted; the thread starts on first use and is joined at process exit.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class DownloadWriter {
 public:
  static DownloadWriter& Instance();
  ~DownloadWriter();
  void Post(std::function<void()> task);

 private:
  DownloadWriter();
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine
