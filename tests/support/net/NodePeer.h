#pragma once
// The npm "ws" package for tests and benchmarks that speak to a WebSocket peer
// that is not ours (ws_peer.js beside this file). The package is installed
// once into the build tree (build/npm) with npm; concurrent test processes wait
// for the first one's install.

#include <string>
#include <vector>

namespace testing_support {

class NodePeer {
 public:
  // Installs "ws" when missing and points NODE_PATH at it. False, with the
  // reason in *why, when node or npm cannot provide it.
  static bool Ensure(std::string* why);
  // The command line of ws_peer.js with these arguments (for LocalServer).
  static std::vector<std::string> Command(std::vector<std::string> args);
};

}  // namespace testing_support
