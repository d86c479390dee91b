/*
 * Drains a shell command's stdout through popen until end of file, then reaps the shell and
 * reduces its wait status to one number.
 */
#include "tests/support/Command.h"

#include <cstdio>

#include <sys/wait.h>

namespace testing_support {

CommandResult RunCommand(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {-1, {}};
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace testing_support
