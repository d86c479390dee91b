#include "tests/support/net/SettleNetwork.h"

#include "engine/net/IoService.h"
#include "engine/net/MainThreadInbox.h"
#include "tests/support/LocalServer.h"

#include <boost/asio/post.hpp>

#include <atomic>
#include <functional>
#include <memory>

namespace testing_support {

bool SettleNetwork(TestEngine& engine, double seconds) {
  if (auto* inbox = engine::net::MainThreadInbox::Get()) inbox->Hook();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // Several hops through the I/O thread's queue: a completion may post a
  // follow-up through its connection's strand, and that must run first too.
  auto hop = std::make_shared<std::function<void(int)>>();
  *hop = [done, weak = std::weak_ptr<std::function<void(int)>>(hop)](int left) {
    if (left > 0) {
      if (auto next = weak.lock())
        boost::asio::post(engine::net::IoService::Get().context(), [next, left] { (*next)(left - 1); });
      return;
    }
    if (auto* inbox = engine::net::MainThreadInbox::Get()) inbox->Post([done] { *done = true; });
  };
  (*hop)(4);
  return StepUntil(
      engine, [&] { return done->load(); }, seconds);
}

}  // namespace testing_support
