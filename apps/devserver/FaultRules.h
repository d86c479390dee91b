#pragma once
// Faults the dev server injects for tests, each for the requests whose path
// matches (exactly, or by prefix when the pattern ends with "*"; the leading
// "/" of PATH may be left out):
//   PATH=status:CODE      answer CODE with a short body
//   PATH=truncate:N       send the headers, N bytes of the body, then close
//   PATH=stall:SECONDS    send the headers, then wait before the body
//   PATH=delay:MS         wait before answering (a link's round trip)
//   PATH=drop             close the connection without answering
//   PATH=corrupt          flip one byte in every 512 of the body
// A rule may end with "#N": it applies to the first N matching requests only.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct Fault {
  enum class Kind { Status, Truncate, Stall, Drop, Corrupt, Delay };
  Kind kind = Kind::Status;
  int64_t value = 0;
};

class FaultRules {
 public:
  // Parses one rule; false with *error for a malformed one.
  bool Add(const std::string& text, std::string* error);
  // The fault for this request, counting it against a limited rule.
  std::optional<Fault> Match(const std::string& path);

 private:
  struct Rule {
    std::string pattern;
    Fault fault;
    int64_t remaining = -1;  // -1: unlimited
  };
  std::mutex mutex_;
  std::vector<Rule> rules_;
};

}  // namespace devserver
