#pragma once
// LoginAux: what the mine connection keeps for its ciphers: one per direction
// (absent until installed) and a counter that registration resets.

#include "game/net/AC4.h"

#include <cstdint>
#include <memory>

class LoginAux {
 public:
  int32_t RecTimes() const { return recTimes_; }
  void RecTimes(int32_t value) { recTimes_ = value; }
  AC4* Insec() const { return insec_.get(); }
  void Insec(std::unique_ptr<AC4> cipher) { insec_ = std::move(cipher); }
  AC4* Outsec() const { return outsec_.get(); }
  void Outsec(std::unique_ptr<AC4> cipher) { outsec_ = std::move(cipher); }

 private:
  int32_t recTimes_ = 0;
  std::unique_ptr<AC4> insec_;
  std::unique_ptr<AC4> outsec_;
};
