/*
 * Exercises WebRequest from Send to completion: local files and package entries, HTTP against
 * local servers, cancellation, pausing, limits and path escaping. A test sets up the request,
 * sends it and steps the engine until it is done, because results are delivered in a frame and not
 * inside Send; Abort is the exception and completes at once. Failures come in two kinds that the
 * tests keep apart: a network error when no whole, acceptable response was obtained, and an HTTP
 * error when the server answered with 400 or above. The peer server also logs opened and closed
 * connections, which shows whether a dropped request really hung up.
 */
#include "engine/core/GameObject.h"
#include "engine/core/PackageArchive.h"
#include "engine/web/WebRequest.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace engine;
using testing_support::LocalServer;
using testing_support::StepUntil;
using testing_support::TestEngine;
using Result = WebRequest::Result;

namespace {

// Routines are started on a behaviour, so the routine tests need one even though it does nothing
// itself.
class Host : public Behaviour {};

// The bodies of the peer's /bytes and /gzip paths are compared with this, so both sides must keep
// the same formula. The period of 251 does not divide the usual power-of-two buffer sizes: byte
// 4096 is 80, not 0, so a misplaced block is noticed.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname then
  // reads back which it was. The socket never listens and is closed before the port is returned,
  // so a connection to it is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class WebRequestTest : public ::testing::Test {
 public:
  // Steps frames until the request is done. Callers assert the result, so a request that hangs
  // fails its test.
  bool Finish(WebRequest& r, double seconds = 10.0) {
    return StepUntil(
        engine, [&] { return r.isDone(); }, seconds);
  }
  TestEngine engine;
};

class WebPeerTest : public WebRequestTest {
 public:
  void SetUp() override { ASSERT_TRUE(peer.ok()); }
  // As a member of the derived fixture the peer is built after the engine and destroyed before it.
  LocalServer peer{LocalServer::WebPeer()};
};

TEST_F(WebRequestTest, AFileUrlIsReadInTheBackgroundAndCompletesAtTheNextFrame) {
  std::string path = engine.dir().Write("data/hello.txt", "hello file");
  auto request = WebRequest::Get("file://" + path);
  request->Send();
  // Even a local file must not complete inside Send; a single frame is then enough to deliver it.
  EXPECT_FALSE(request->isDone());
  engine.Step();
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), Result::Success);
  // A file has no status of its own, so a successful read reports 200, and a failed one reports 0
  // in the test below.
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), "hello file");
  EXPECT_EQ(request->error(), "");
}

TEST_F(WebRequestTest, AMissingFileIsANetworkErrorNamingTheUrl) {
  // The slash operator binds tighter than the plus, so the path is joined first and the scheme put
  // in front of the result.
  std::string url = "file://" + engine.dir() / "nothing.txt";
  auto request = WebRequest::Get(url);
  request->Send();
  engine.Step();
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_FALSE(request->isHttpError());
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_EQ(request->error(), "Cannot read " + url);
}

TEST_F(WebRequestTest, AJarUrlReadsAnEntryOfThePackage) {
  engine.dir().Write("pkg/assets/Config.txt", "a|b|1.07");
  std::string apk = engine.dir() / "app.apk";
  // zip runs inside pkg so that the entry names begin with assets/, which is what follows the
  // exclamation mark in the URLs below. The tool must be installed, or the assertion ends the
  // test.
  ASSERT_EQ(std::system(("cd '" + engine.dir() / "pkg" + "' && zip -q -r '" + apk + "' assets").c_str()), 0);
  PackageArchive::CloseAll();

  auto found = WebRequest::Get("jar:file://" + apk + "!/assets/Config.txt");
  auto missing = WebRequest::Get("jar:file://" + apk + "!/assets/None.txt");
  found->Send();
  missing->Send();
  engine.Step();
  EXPECT_EQ(found->result(), Result::Success);
  EXPECT_EQ(found->text(), "a|b|1.07");
  EXPECT_TRUE(missing->isNetworkError());
}

TEST_F(WebRequestTest, AnUnsupportedSchemeFailsAtTheNextFrameNotInsideSend) {
  auto request = WebRequest::Get("ftp://127.0.0.1/file");
  request->Send();
  // A failure known from the URL alone still waits for the frame, so callers see the same order of
  // events as with a success.
  EXPECT_FALSE(request->isDone());
  engine.Step();
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_EQ(request->error(), "Unsupported URL: ftp://127.0.0.1/file");
}

TEST_F(WebRequestTest, TheStaticFileServerDeliversBinaryBodiesIntact) {
  engine.dir().Write("www/blob.bin", Pattern(300000));
  engine.dir().Write("www/dir/Config.txt", "x|y|2.00");
  LocalServer files(LocalServer::StaticFiles(engine.dir() / "www"));
  ASSERT_TRUE(files.ok());

  auto blob = WebRequest::Get(files.Url("/blob.bin"));
  auto text = WebRequest::Get(files.Url("/dir/Config.txt"));
  auto absent = WebRequest::Get(files.Url("/dir/absent.txt"));
  blob->Send();
  text->Send();
  absent->Send();
  ASSERT_TRUE(StepUntil(engine, [&] { return blob->isDone() && text->isDone() && absent->isDone(); }));
  EXPECT_EQ(blob->result(), Result::Success);
  EXPECT_EQ(blob->bytes(), Pattern(300000));
  // Python's file server spells this header Content-Length, so the lookup has to ignore case.
  EXPECT_EQ(blob->GetResponseHeader("content-length"), "300000");
  EXPECT_FLOAT_EQ(blob->downloadProgress(), 1.0f);
  EXPECT_EQ(text->text(), "x|y|2.00");
  // The server did answer, so a missing file here is an HTTP error, unlike the missing local file
  // above.
  EXPECT_TRUE(absent->isHttpError());
  EXPECT_EQ(absent->responseCode(), 404);
}

TEST_F(WebPeerTest, StatusCodesAtAndAbove400AreHttpErrorsWithTheStatusLineAsText) {
  struct Case {
    int code;
    Result result;
    std::string error;
  };
  // 399 and 400 sit on either side of the limit. Below it the error stays empty; from 400 on it is
  // the whole status line.
  const std::vector<Case> cases = {
      {200, Result::Success, ""},
      {204, Result::Success, ""},
      {399, Result::Success, ""},
      {400, Result::ProtocolError, "HTTP/1.1 400 Bad Request"},
      {404, Result::ProtocolError, "HTTP/1.1 404 Not Found"},
      {500, Result::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
      {503, Result::ProtocolError, "HTTP/1.1 503 Service Unavailable"},
  };
  std::vector<std::unique_ptr<WebRequest>> requests;
  for (const Case& c : cases) {
    requests.push_back(WebRequest::Get(peer.Url("/status/" + std::to_string(c.code))));
    requests.back()->Send();
  }
  // The requests were all sent before this wait, so they are in flight together; the predicate
  // holds until the last one is done.
  ASSERT_TRUE(StepUntil(engine, [&] {
    for (auto& r : requests)
      if (!r->isDone()) return false;
    return true;
  }));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].code);
    EXPECT_EQ(requests[i]->result(), cases[i].result);
    EXPECT_EQ(requests[i]->responseCode(), cases[i].code);
    EXPECT_EQ(requests[i]->error(), cases[i].error);
    EXPECT_FALSE(requests[i]->isNetworkError());
    // A 204 response carries no body, so there is no text to compare.
    if (cases[i].code != 204) {
      EXPECT_EQ(requests[i]->text(), "status " + std::to_string(cases[i].code));
    }
  }
}

TEST_F(WebPeerTest, AServerThatNeverAnswersTimesOutAsANetworkErrorAndIsHungUpOn) {
  auto request = WebRequest::Get(peer.Url("/stall-headers"));
  request->set_timeout(1);
  request->Send();
  ASSERT_TRUE(Finish(*request));
  EXPECT_TRUE(request->isNetworkError());
  // No status line ever arrived, so there is no code to report.
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
  // The peer writes this line when the connection ends, which shows that the timeout closed it and
  // did not merely report an error.
  EXPECT_TRUE(peer.WaitForLine("closed /stall-headers"));
}

TEST_F(WebPeerTest, ConnectionsLostBeforeOrDuringTheResponseAreNetworkErrors) {
  struct Case {
    std::string url;
    long code;
  };
  // The code tells how far the exchange got: 0 when it broke before a status line or never
  // connected, 200 when it broke inside the body. All three are network errors, so a code of 200
  // alone does not mean success.
  const std::vector<Case> cases = {
      {peer.Url("/drop"), 0},
      {peer.Url("/drop-mid"), 200},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/refused", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url);
    request->Send();
    ASSERT_TRUE(Finish(*request));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_FALSE(request->error().empty());
  }
}

TEST_F(WebPeerTest, RequestHeadersReachTheServerAndALaterValueReplacesAnEarlierOne) {
  auto request = WebRequest::Get(peer.Url("/headers"));
  request->SetRequestHeader("X-Token", "first");
  // Header names are matched without regard to case, so this replaces the first value and does not
  // add a second header.
  request->SetRequestHeader("x-token", "second");
  request->SetRequestHeader("Cookie", "SESSION=s1");
  request->Send();
  ASSERT_TRUE(Finish(*request));
  // The peer answers with the headers it received as a JSON object whose keys are in lower case.
  auto headers = nlohmann::json::parse(request->text());
  EXPECT_EQ(headers["x-token"], "second");
  EXPECT_EQ(headers["cookie"], "SESSION=s1");
}

TEST_F(WebPeerTest, ResponseCookiesAndHeadersAreKept) {
  auto request = WebRequest::Get(peer.Url("/cookies"));
  request->Send();
  ASSERT_TRUE(Finish(*request));
  EXPECT_EQ(request->GetResponseHeader("X-PEER"), "web_peer");
  ASSERT_EQ(request->responseCookies().size(), 2u);
  // Sorting by name makes the checks independent of the order the cookies came in. A missing name
  // would give a default cookie and fail the value checks.
  std::map<std::string, WebCookie> byName;
  for (const auto& c : request->responseCookies()) byName[c.name] = c;
  EXPECT_EQ(byName["SESSION"].value, "abc123");
  EXPECT_EQ(byName["SESSION"].domain, "127.0.0.1");
  EXPECT_FALSE(byName["SESSION"].httpOnly);
  EXPECT_EQ(byName["theme"].value, "dark");
  EXPECT_TRUE(byName["theme"].httpOnly);
}

TEST_F(WebPeerTest, RedirectsAreFollowedAndOnlyTheFinalResponseCounts) {
  auto request = WebRequest::Get(peer.Url("/redirect?to=/bytes/10"));
  request->Send();
  ASSERT_TRUE(Finish(*request));
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->bytes(), Pattern(10));
  // The redirect response needs a Location header to name its target; the empty result shows that
  // its headers were dropped.
  EXPECT_EQ(request->GetResponseHeader("Location"), "");
}

TEST_F(WebPeerTest, DestroyingARequestInFlightClosesItsConnection) {
  auto request = WebRequest::Get(peer.Url("/stall-body"));
  request->Send();
  // A limit of 0 only looks at the peer's log, so the engine keeps stepping between looks; a
  // longer wait here would hold up the frames.
  ASSERT_TRUE(StepUntil(engine, [&] { return peer.WaitForLine("open /stall-body", 0.0); }));
  // The peer sends ten bytes and then goes quiet, so the request is sure to be caught in the
  // middle of its body.
  ASSERT_TRUE(StepUntil(engine, [&] { return request->downloadedBytes() == 10; }));
  EXPECT_GT(request->downloadProgress(), 0.0f);
  EXPECT_FALSE(request->isDone());
  request.reset();
  // Read without a step in between: the destructor itself has to take the transfer out.
  EXPECT_EQ(WebRequest::httpTransfersInFlight(), 0u);
  EXPECT_TRUE(peer.WaitForLine("closed /stall-body"));
  // A few more frames would bring out any late delivery to the destroyed request.
  engine.Step(3);
}

TEST_F(WebPeerTest, ARoutineFreedWhileAwaitingDisposesOfTheRequestItHolds) {
  GameObject* go = GameObject::Create("Host");
  Host* host = go->AddComponent<Host>();
  bool resumed = false;
  // The routine owns the request as a local in its coroutine frame, and the URL is passed by value
  // so that the frame holds its own copy. The lambda captures nothing, since captures would live
  // in the lambda object and not in the frame.
  auto body = [](std::string url, bool& resumed) -> Routine {
    auto request = WebRequest::Get(url);
    co_await request->Send();
    resumed = true;
  };
  host->StartRoutine(body(peer.Url("/stall-headers"), resumed));
  ASSERT_TRUE(StepUntil(engine, [&] { return peer.WaitForLine("open /stall-headers", 0.0); }));
  EXPECT_EQ(WebRequest::httpTransfersInFlight(), 1u);
  // Destroying the object frees the suspended routine, and with its frame the request, so the
  // count drops at once.
  Object::DestroyImmediate(go);
  EXPECT_EQ(WebRequest::httpTransfersInFlight(), 0u);
  EXPECT_TRUE(peer.WaitForLine("closed /stall-headers"));
  engine.Step(3);
  // Freeing the routine must not run the code after its co_await.
  EXPECT_FALSE(resumed);
}

TEST_F(WebPeerTest, AbortCompletesTheRequestSoAnAwaitingRoutineResumes) {
  GameObject* go = GameObject::Create("Host");
  Host* host = go->AddComponent<Host>();
  auto request = WebRequest::Get(peer.Url("/stall-headers"));
  std::string seen;
  // Here the test owns the request and the routine borrows it, so the request must outlive the
  // routine's last use of it.
  auto body = [](WebRequest& r, std::string& seen) -> Routine {
    co_await r.Send();
    seen = r.error();
  };
  host->StartRoutine(body(*request, seen));
  ASSERT_TRUE(StepUntil(engine, [&] { return peer.WaitForLine("open /stall-headers", 0.0); }));
  request->Abort();
  // Abort completes the request within the call. The waiting routine goes on in the next frame,
  // which is why seen is read after the step.
  EXPECT_TRUE(request->isDone());
  EXPECT_TRUE(request->isNetworkError());
  engine.Step();
  EXPECT_EQ(seen, "Request aborted");
  EXPECT_TRUE(peer.WaitForLine("closed /stall-headers"));
}

TEST_F(WebPeerTest, CompletionCallbacksRunOnceAndMayDestroyTheRequest) {
  auto request = WebRequest::Get(peer.Url("/status/200"));
  // The callback empties the unique_ptr, so the call to Send goes through this pointer. It dangles
  // once the callback has run and must not be used after that.
  WebRequest* raw = request.get();
  int calls = 0;
  raw->OnCompleted([&] {
    ++calls;
    // Destroys the request in the middle of its own completion, so the delivering code may not
    // touch the request once the callback returns.
    request.reset();
  });
  raw->Send();
  ASSERT_TRUE(StepUntil(engine, [&] { return calls > 0; }));
  // Two more frames give a second call the chance to show up.
  engine.Step(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(request, nullptr);
}

TEST_F(WebPeerTest, ACompressedBodyIsDecodedAndOneCutShortIsANetworkError) {
  auto whole = WebRequest::Get(peer.Url("/gzip/100000"));
  whole->Send();
  ASSERT_TRUE(Finish(*whole));
  EXPECT_EQ(whole->result(), Result::Success) << whole->error();
  EXPECT_EQ(whole->text(), Pattern(100000));

  auto cut = WebRequest::Get(peer.Url("/gzip-cut/100000"));
  cut->Send();
  ASSERT_TRUE(Finish(*cut));
  EXPECT_TRUE(cut->isNetworkError());
  // The headers had arrived before the body was cut, so the code stays 200 while the result is a
  // failure.
  EXPECT_EQ(cut->responseCode(), 200);
  EXPECT_NE(cut->error().find("ended before"), std::string::npos) << cut->error();
}

}  // namespace

namespace {

// Refuses each chunk once until the test resumes it, like a file writer that
// falls behind.
class PausingRequest : public WebRequest {
 public:
  using WebRequest::WebRequest;
  bool paused = false;
  int pauses = 0;
  // Only sets a flag. The transfer goes on when the condition given to ResumeBodyWhen next looks
  // at it.
  void Resume() { release_ = true; }

 protected:
  // Refuses and accepts in turn: a refused chunk is not stored here, so the base class must hand
  // over the same bytes again, and that second call passes them on. Registering the condition
  // before returning Pause gives the transfer a way to resume.
  BodyAction OnBodyData(std::string_view chunk) override {
    if (!refuseNext_) {
      refuseNext_ = true;
      return WebRequest::OnBodyData(chunk);
    }
    refuseNext_ = false;
    paused = true;
    ++pauses;
    ResumeBodyWhen([this] {
      if (!release_) return false;
      // Both flags are cleared as the pause ends; a release left standing would end the next pause
      // at once.
      release_ = paused = false;
      return true;
    });
    return BodyAction::Pause;
  }

 private:
  // Starts out true, so even a body that comes in one chunk is paused once.
  bool refuseNext_ = true;
  bool release_ = false;
};

TEST_F(WebPeerTest, APausedChunkIsDeliveredAgainWholeForPlainAndCompressedBodies) {
  for (const char* path : {"/bytes/3000000", "/gzip/3000000"}) {
    SCOPED_TRACE(path);
    PausingRequest request(peer.Url(path));
    request.Send();
    ASSERT_TRUE(StepUntil(engine, [&] {
      // Runs between frames, so each pause lasts until the test has seen it.
      if (request.paused) request.Resume();
      return request.isDone();
    }));
    EXPECT_EQ(request.result(), Result::Success) << request.error();
    EXPECT_GT(request.pauses, 0);
    // A refused chunk that was lost would shorten the text and one counted twice would lengthen
    // it, so the message prints the size and not three million bytes.
    EXPECT_TRUE(request.text() == Pattern(3000000)) << request.text().size();
  }
}

}  // namespace

namespace {

TEST(WebRequestEscapePathTest, EncodesEveryByteButUnreservedCharactersAndSlashes) {
  // Escaping works on bytes: one three-byte UTF-8 character becomes three escapes with upper-case
  // digits. A percent sign is escaped too, so a path that is already escaped would be escaped a
  // second time.
  struct Case {
    std::string path;
    std::string escaped;
  } cases[] = {
      {"Lua64/Main.lua", "Lua64/Main.lua"}, {"a-b_c.d~e/F9", "a-b_c.d~e/F9"},
      {"my file.png", "my%20file.png"},     {"a#b?c&d=e", "a%23b%3Fc%26d%3De"},
      {"100%.txt", "100%25.txt"},           {"a+b@c", "a%2Bb%40c"},
      {"\xe4\xb8\xad/x", "%E4%B8%AD/x"},    {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WebRequest::EscapePath(c.path), c.escaped) << c.path;
}

}  // namespace

namespace {

TEST_F(WebPeerTest, ABodyPastItsBoundIsRefusedCountingWhatItInflatesTo) {
  struct Case {
    std::string path;
    // The bound is inclusive: 4000 bytes pass a limit of 4000 and 4001 do not. For gzip it is held
    // against the inflated size, so 100000 bytes break a limit of 50000 however small they were in
    // transit.
    uint64_t limit;
    bool refused;
  } cases[] = {
      {"/bytes/4000", 4000, false},
      {"/bytes/4001", 4000, true},
      {"/gzip/100000", 100000, false},
      {"/gzip/100000", 50000, true},  // a few hundred bytes on the wire
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
    auto request = WebRequest::Get(peer.Url(c.path));
    request->set_maxBodyBytes(c.limit);
    request->Send();
    ASSERT_TRUE(Finish(*request));
    EXPECT_EQ(request->isNetworkError(), c.refused);
    EXPECT_EQ(request->error(),
              c.refused ? "the response body is larger than " + std::to_string(c.limit) + " bytes" : "");
  }
}

TEST_F(WebRequestTest, ALocalFilePastTheBoundIsRefused) {
  std::string path = engine.dir().Write("big.txt", std::string(2000, 'b'));
  auto request = WebRequest::Get("file://" + path);
  request->set_maxBodyBytes(1000);
  request->Send();
  ASSERT_TRUE(Finish(*request));
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_EQ(request->error(), "file://" + path + " is larger than 1000 bytes");
  // Nothing of the refused file is handed out, not even the first 1000 bytes.
  EXPECT_EQ(request->text(), "");
}

TEST_F(WebPeerTest, ATransferThatStallsOrTricklesEndsAfterTheStallTimeout) {
  // Three ways to be slow: no headers at all, a body that stops, and one that keeps dripping. In
  // the last case data still arrives, so a timer restarted by each byte would never end it; the
  // rate has to count.
  for (const char* path : {"/stall-headers", "/stall-body", "/trickle"}) {
    SCOPED_TRACE(path);
    auto request = WebRequest::Get(peer.Url(path));
    request->set_stallTimeout(1);
    request->Send();
    // Leaves ample room above the one-second stall limit, so the test does not depend on the exact
    // moment the transfer is ended.
    ASSERT_TRUE(Finish(*request, 20.0));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("too slow"), std::string::npos) << request->error();
  }
}

}  // namespace
