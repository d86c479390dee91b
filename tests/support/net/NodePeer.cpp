/*
 * Prepares a Node.js WebSocket peer: Ensure checks for node, installs the ws package if absent and
 * exports its location, and Command builds the argument list to launch the script.
 */
#include "tests/support/net/NodePeer.h"

#include "engine/core/FileUtil.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testing_support {
namespace {
std::string NpmDir() { return std::string(TEST_BINARY_DIR) + "/npm"; }
}  // namespace

bool NodePeer::Ensure(std::string* why) {
  // The outcome lasts for the process: a failure is not retried, and later calls return the same
  // reason.
  static int state = 0;  // 0 unknown, 1 ready, -1 failed
  static std::string reason;
  if (state == 0) {
    std::string dir = NpmDir();
    engine::fs::CreateDirectories(dir);
    int lock = ::open((dir + "/.lock").c_str(), O_CREAT | O_RDWR, 0644);
    // The lock is taken before looking for the package, so a process that waited here finds the
    // finished install and skips npm.
    if (lock >= 0) ::flock(lock, LOCK_EX);
    if (std::system("node --version >/dev/null 2>&1") != 0) {
      state = -1;
      reason = "node is not installed";
    } else if (!engine::fs::Exists(dir + "/node_modules/ws/package.json")) {
      std::string cmd =
          "npm install --prefix '" + dir + "' --no-audit --no-fund --silent ws@8 >'" + dir + "/install.log' 2>&1";
      if (std::system(cmd.c_str()) != 0 || !engine::fs::Exists(dir + "/node_modules/ws/package.json")) {
        state = -1;
        reason = "npm could not install ws (see " + dir + "/install.log)";
      }
    }
    if (lock >= 0) {
      ::flock(lock, LOCK_UN);
      ::close(lock);
    }
    // Still 0 means no step failed, whether ws was just installed or already there. Children
    // spawned later inherit NODE_PATH.
    if (state == 0) {
      state = 1;
      ::setenv("NODE_PATH", (dir + "/node_modules").c_str(), 1);
    }
  }
  if (why) *why = reason;
  return state == 1;
}

std::vector<std::string> NodePeer::Command(std::vector<std::string> args) {
  std::vector<std::string> argv{"node", std::string(TEST_SOURCE_DIR) + "/tests/support/net/ws_peer.js"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace testing_support
