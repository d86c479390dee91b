// The count of background work frame-stepped hosts wait for.

#include "engine/core/PendingWork.h"

#include <gtest/gtest.h>

#include <thread>

using engine::PendingWork;
using namespace std::chrono_literals;

namespace {

TEST(PendingWorkTest, AWaitEndsWhenTheLastWorkEndsOnAnotherThread) {
  PendingWork::Token first = PendingWork::Begin();
  PendingWork::Token second = PendingWork::Begin();
  EXPECT_EQ(PendingWork::Count(), 2u);
  PendingWork::Token moved = std::move(second);
  EXPECT_EQ(PendingWork::Count(), 2u) << "moving a token counts nothing twice";
  std::thread worker([&] {
    first.Release();
    first.Release();  // once only
    // Gives the main thread time to enter WaitIdle before the last token is released.
    std::this_thread::sleep_for(20ms);
    moved.Release();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(PendingWork::WaitIdle(30s));
  // Well below the 30 s limit, which shows that the release ended the wait and not the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  worker.join();
  EXPECT_EQ(PendingWork::Count(), 0u);
}

TEST(PendingWorkTest, WorkThatOutlivesAWaitIsNotWaitedForAgain) {
  PendingWork::Token stuck = PendingWork::Begin();
  // A wait that times out writes off the work still open: the count drops from 1 to 0, and the
  // next wait succeeds at once.
  EXPECT_FALSE(PendingWork::WaitIdle(10ms));
  EXPECT_EQ(PendingWork::Count(), 0u);
  EXPECT_TRUE(PendingWork::WaitIdle(10ms));
  {
    PendingWork::Token fresh = PendingWork::Begin();
    EXPECT_EQ(PendingWork::Count(), 1u) << "later work is waited for as usual";
  }
  // The count is already 0, so subtracting for this token again would wrap it.
  stuck.Release();  // releasing given-up work changes nothing
  EXPECT_EQ(PendingWork::Count(), 0u);
}

}  // namespace
