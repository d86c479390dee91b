// Waiting between frames for the HTTP requests in flight (frame-stepped host
// runs): the wait drives the transfers to their end, the completions still
// arrive in the next frame, and a request that outlives the limit is given
// up on once.

#include "engine/web/Transfers.h"

#include "engine/core/PendingWork.h"
#include "engine/web/WebRequest.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using testing_support::LocalServer;

namespace {

class TransfersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peer.ok()); }
  testing_support::TestEngine engine;
  LocalServer peer{LocalServer::WebPeer()};
};

TEST_F(TransfersTest, AfterTheWaitEveryRequestCompletesInTheNextFrame) {
  auto small = WebRequest::Get(peer.Url("/bytes/1000"));
  auto large = WebRequest::Get(peer.Url("/bytes/3000000"));
  auto missing = WebRequest::Get(peer.Url("/status/404"));
  small->Send();
  large->Send();
  missing->Send();
  WaitForTransfers(30);
  // Nothing is delivered between frames.
  EXPECT_FALSE(small->isDone());
  EXPECT_FALSE(large->isDone());
  EXPECT_FALSE(missing->isDone());
  engine.Step();
  ASSERT_TRUE(small->isDone());
  ASSERT_TRUE(large->isDone());
  ASSERT_TRUE(missing->isDone());
  EXPECT_EQ(small->bytes().size(), 1000u);
  EXPECT_EQ(large->bytes().size(), 3000000u);
  EXPECT_EQ(missing->responseCode(), 404);
  EXPECT_FALSE(engine.log().Contains("A request is still in flight after 30 s: game time goes on without it"));
}

TEST_F(TransfersTest, ARequestThatOutlivesTheLimitIsWarnedAboutOnceAndRunsOn) {
  auto stalled = WebRequest::Get(peer.Url("/stall-headers"));
  stalled->Send();
  WaitForTransfers(0.2);
  WaitForTransfers(0.2);
  engine.Step();
  EXPECT_FALSE(stalled->isDone());
  auto warnings = engine.log().Texts(LogLevel::Warning);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                       "A request is still in flight after 0.2 s: game time goes on without it"),
            1);
  // A later request is waited for again.
  auto next = WebRequest::Get(peer.Url("/bytes/10"));
  next->Send();
  WaitForTransfers(30);
  engine.Step();
  EXPECT_TRUE(next->isDone());
}

// Refuses every other chunk, as a file writer that falls behind does, and is
// ready to go on at once.
class SlowConsumer : public WebRequest {
 public:
  using WebRequest::WebRequest;
  int pauses = 0;

 protected:
  BodyAction OnBodyData(std::string_view chunk) override {
    if ((refuse_ = !refuse_)) {
      ++pauses;
      ResumeBodyWhen([] { return true; });
      return BodyAction::Pause;
    }
    return WebRequest::OnBodyData(chunk);
  }

 private:
  bool refuse_ = false;
};

TEST_F(TransfersTest, ATransferPausedForItsConsumerGoesOnDuringTheWait) {
  SlowConsumer request(peer.Url("/bytes/3000000"));
  request.Send();
  WaitForTransfers(30);
  engine.Step();
  ASSERT_TRUE(request.isDone());
  EXPECT_EQ(request.bytes().size(), 3000000u);
  EXPECT_GT(request.pauses, 1);
  EXPECT_TRUE(engine.log().Texts(LogLevel::Warning).empty());
}

TEST_F(TransfersTest, TheWaitAlsoHoldsForBackgroundWorkTheFramesWaitOn) {
  PendingWork::Token task = PendingWork::Begin();
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    task.Release();
  });
  WaitForTransfers(30);
  EXPECT_EQ(PendingWork::Count(), 0u);
  worker.join();
  // Work that outlives the limit is warned about once and not waited for again.
  PendingWork::Token stuck = PendingWork::Begin();
  WaitForTransfers(0.05);
  WaitForTransfers(0.05);
  auto warnings = engine.log().Texts(LogLevel::Warning);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                       "Background work is still pending after 0.05 s: game time goes on without it"),
            1);
}

}  // namespace
