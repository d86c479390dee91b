/*
 * Spawns a child process with its stdout on a pipe, while a reader thread splits that output into
 * lines under a mutex. The constructor and WaitForLine sleep on the condition variable the thread
 * signals, so they react as lines arrive. The destructor signals and reaps the child before
 * joining the thread, which leaves its loop when the pipe ends.
 */
#include "tests/support/LocalServer.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <regex>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

LocalServer::LocalServer(std::vector<std::string> argv) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> args;
  // These pointers reach into argv's own strings, so argv must stay unchanged until the spawn
  // returns.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the reader would never see end of file after the child
  // exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  reader_ = std::thread([this, fd = fds[0]] { ReadLoop(fd); });

  static const std::regex portPattern("port (\\d+)", std::regex::icase);
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(20), [&] {
    for (const auto& line : lines_) {
      std::smatch m;
      if (std::regex_search(line, m, portPattern)) {
        port_ = std::atoi(m[1].str().c_str());
        return true;
      }
    }
    return eof_;
  });
}

LocalServer::~LocalServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (reader_.joinable()) reader_.join();
}

std::vector<std::string> LocalServer::StaticFiles(const std::string& directory) {
  return {"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", directory};
}

std::vector<std::string> LocalServer::WebPeer() {
  return {"python3", "-u", std::string(TEST_SOURCE_DIR) + "/tests/support/web_peer.py"};
}

std::string LocalServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool LocalServer::WaitForLine(const std::string& line, double seconds) {
  std::unique_lock lock(mutex_);
  // Lines printed before the call count too, so an early event is not missed.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  });
}

std::vector<std::string> LocalServer::Lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

void LocalServer::ReadLoop(int fd) {
  std::string pending;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    // A read can stop mid-line: "a\nb" stores "a" and keeps "b" pending for the next read.
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending.erase(0, nl + 1);
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
      changed_.notify_all();
    }
  }
  close(fd);
  std::lock_guard lock(mutex_);
  eof_ = true;
  changed_.notify_all();
}

bool StepUntil(TestEngine& engine, const std::function<bool()>& pred, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.Step();
    // Testing again right after the step skips the pause once pred holds.
    if (!pred()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testing_support
