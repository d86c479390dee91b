#pragma once
// A loopback port that refuses connections for as long as this object lives:
// bound but never listening, so nothing else can take the port meanwhile (a
// port freed by a server that just stopped may be reused by another test).

namespace testing_support {

class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
