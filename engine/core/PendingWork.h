#pragma once
// Work off the main thread that the coming frames depend on (a connection being
// opened, a background task), counted so that frame-stepped hosts can hold game
// time still until it has ended: a run then gives the same frames whatever the
// machine's speed. The count is process-wide and thread-safe.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace engine {

class PendingWork {
 public:
  // Held while the work is outstanding: released by Release() or destruction,
  // once, on any thread.
  class Token {
   public:
    Token() = default;
    ~Token() { Release(); }
    Token(Token&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    Token& operator=(Token&& other) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    void Release();

   private:
    friend class PendingWork;
    uint64_t id_ = 0;  // 0: holds nothing
  };

  // Counts one piece of work until its token is released.
  static Token Begin();
  // Work outstanding and still waited for.
  static size_t Count();
  // Blocks until no work that is still waited for is outstanding, or limit has
  // passed. Work outstanding at the limit is given up on: no later wait waits
  // for it again. False when some was given up on.
  static bool WaitIdle(std::chrono::steady_clock::duration limit);
};

}  // namespace engine
