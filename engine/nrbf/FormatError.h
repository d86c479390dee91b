#pragma once
// What the reader throws for a stream it cannot read, and the writer for a
// value it cannot write.

#include <stdexcept>

namespace engine::nrbf {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine::nrbf
