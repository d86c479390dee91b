#pragma once
// Runs a shell command and reads what it prints: for tests that drive the
// project's executables and outside tools (Info-ZIP, md5sum) as a user would.

#include <string>

namespace testing_support {

struct CommandResult {
  int status;          // the exit status; -1 when the command did not exit normally
  std::string output;  // everything it wrote to stdout
};

// Runs command through /bin/sh and waits for it to end. Stderr is not captured:
// redirect it in the command ("2>&1", "2>file") where a test needs it.
CommandResult RunCommand(const std::string& command);

}  // namespace testing_support
