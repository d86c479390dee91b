// The main-thread inbox: what I/O threads post runs at the next frame, in
// posting order, each item on its own.

#include "engine/net/MainThreadInbox.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using engine::net::MainThreadInbox;

namespace {

// Failures are contained per item: a throw costs that item alone, not those queued behind it.
TEST(MainThreadInboxTest, AnItemThatThrowsIsLoggedAndTheRestOfTheBatchStillRuns) {
  testing_support::TestEngine engine;
  MainThreadInbox* inbox = MainThreadInbox::Get();
  ASSERT_NE(inbox, nullptr);
  inbox->Hook();
  std::vector<std::string> ran;
  // Items are posted from a second thread, as I/O code would do. They run later on the main
  // thread, so ran is touched by that thread alone and needs no lock.
  std::thread poster([&] {
    inbox->Post([&] { ran.push_back("first"); });
    inbox->Post([] { throw std::runtime_error("handler broke"); });
    // An int is not a std::exception and has no message, so it is logged as unknown.
    inbox->Post([] { throw 7; });
    inbox->Post([&] { ran.push_back("close"); });
  });
  poster.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs outside the frame";
  engine.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "close"}));
  EXPECT_EQ(engine.log().Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"Main-thread work failed: handler broke",
                                      "Main-thread work failed: unknown exception"}));
  inbox->Post([&] { ran.push_back("next frame"); });
  engine.Step();
  EXPECT_EQ(ran.back(), "next frame") << "the inbox keeps draining after a failure";
}

}  // namespace
