#pragma once
// WebRequest: one asynchronous GET for "file://", "jar:file://<apk>!/<entry>" and
// "http(s)://" URLs, completed on the main thread during a frame.
//
//   auto request = WebRequest::Get(url);
//   request->SetRequestHeader("Cookie", "SESSION=...");
//   request->set_timeout(10);
//   co_await request->Send();            // in a routine; or OnCompleted(...)
//   if (request->isNetworkError() || request->isHttpError()) Log::Error(request->error());
//   else use(request->text());
//
// The request is an owning handle: destroying it (or calling Dispose) cancels a
// transfer still in flight and frees its resources, so a routine that is stopped
// while it awaits a request it holds cancels the request cleanly.
//
// Local URLs are read by a background thread and complete at the next frame; a
// readable file answers 200, a missing one is a network error. What follows
// "file://" is the path as it is, never percent-decoded, so a name joined to a
// local root needs no escaping (one joined to an HTTP root does: EscapePath). HTTP transfers
// follow redirects (HTTP and HTTPS only), decode compressed bodies (gzip,
// deflate; one that stops before its compressed stream ends, or is damaged, is
// a network error), keep the cookies of the response (cookie engine), and count
// status 400 and above as an HTTP error. Main thread only.

#include "engine/core/AsyncOperation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A cookie the response set, as the cookie engine kept it.
struct WebCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path;
  bool secure = false;
  bool httpOnly = false;
  int64_t expires = 0;  // seconds since the epoch; 0 for a session cookie
};

class WebRequest : public AsyncOperation {
 public:
  enum class Result {
    InProgress,           // not sent, or in flight
    Success,              // a response arrived (its status may still be an HTTP error)
    ConnectionError,      // no complete response: refused, timed out, dropped, aborted, unreadable file
    ProtocolError,        // the server answered with a status of 400 or above
    DataProcessingError,  // the response arrived but could not be used (a broken bundle)
  };

  // A GET request for url, not yet sent.
  static std::unique_ptr<WebRequest> Get(std::string url);

  explicit WebRequest(std::string url);
  ~WebRequest() override;

  const std::string& url() const { return url_; }

  // Sets a request header; a second call for the same name (any case) replaces it.
  void SetRequestHeader(std::string name, std::string value);
  std::string GetRequestHeader(std::string_view name) const;
  // Whole-request limit in seconds; 0 means none. Set before Send.
  int timeout() const { return timeoutSeconds_; }
  void set_timeout(int seconds) { timeoutSeconds_ = seconds < 0 ? 0 : seconds; }
  // Limit for establishing the connection, in seconds; 0 leaves the transport's default.
  int connectTimeout() const { return connectTimeoutSeconds_; }
  void set_connectTimeout(int seconds) { connectTimeoutSeconds_ = seconds < 0 ? 0 : seconds; }

  // Ends an HTTP transfer as a connection error when it has moved fewer than
  // kStallBytesPerSecond for this many seconds (nothing arriving, or a
  // trickle); 0 means never. Set before Send.
  static constexpr long kStallBytesPerSecond = 16;
  int stallTimeout() const { return stallSeconds_; }
  void set_stallTimeout(int seconds) { stallSeconds_ = seconds < 0 ? 0 : seconds; }
  // Largest body kept or streamed, counted after decoding; a longer one ends
  // the request as a connection error saying so. 0 means no bound. Set before Send.
  uint64_t maxBodyBytes() const { return maxBodyBytes_; }
  void set_maxBodyBytes(uint64_t bytes) { maxBodyBytes_ = bytes; }

  // Starts the request; later calls do nothing. Returns the request so a
  // routine can write co_await request->Send().
  WebRequest& Send();
  bool isSent() const { return sent_; }
  // Ends a request in flight as a connection error "Request aborted"; awaiting
  // routines and callbacks see it complete.
  void Abort();
  // Aborts what is in flight and frees the transfer. The results stay readable.
  void Dispose();

  Result result() const { return result_; }
  bool isNetworkError() const { return result_ == Result::ConnectionError; }
  bool isHttpError() const { return result_ == Result::ProtocolError; }
  // HTTP status of the last response (0 when none arrived; 200 for a local file read).
  long responseCode() const { return responseCode_; }
  // Why the request failed; empty on success.
  const std::string& error() const { return error_; }

  // The response body.
  const std::string& text() const { return body_; }
  const std::string& bytes() const { return body_; }
  uint64_t downloadedBytes() const { return received_; }
  float downloadProgress() const { return progress(); }

  // Headers of the final response (after redirects), in arrival order.
  const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return responseHeaders_; }
  // The first value of the named header (any case), or "" when absent.
  std::string GetResponseHeader(std::string_view name) const;
  const std::vector<WebCookie>& responseCookies() const { return cookies_; }

  // A relative path made fit for the path of a URL: every byte but the
  // unreserved characters of RFC 3986 (letters, digits, "-", ".", "_", "~")
  // and the "/" between segments is percent-encoded, so names from a list
  // with spaces, "#", "?", "%" or non-ASCII letters reach the server intact.
  static std::string EscapePath(std::string_view path);

  // HTTP transfers currently in flight, in the whole process.
  static size_t httpTransfersInFlight();

  // Most verbose transport logging for transfers started from now on: the
  // transport's progress notes go to the engine log as "[http] ..." lines.
  // Headers and bodies never do, so cookie values stay out of the log.
  static void SetVerbose(bool verbose);
  static bool verbose();

 protected:
  // Begins the request; the default starts the transfer of url().
  virtual void Start();
  // The transfer has ended and result()/body are set; the default completes
  // the request. Subclasses that process the body complete it later.
  virtual void OnTransferDone();

  // Abort or Dispose caught the request before it completed; subclasses drop
  // the work they started after the transfer.
  virtual void OnAbort() {}

  // An HTTP body arrives in chunks on the main thread; the default keeps it in
  // memory (text()/bytes()). A subclass that streams it elsewhere may pause the
  // transfer (once resumed, the refused chunk comes again, perhaps with more
  // bytes after it) or abort it (a connection error).
  enum class BodyAction { Continue, Pause, Abort };
  virtual BodyAction OnBodyData(std::string_view chunk);
  // Resumes a transfer that OnBodyData paused once ready() answers true, checked
  // on the main thread on every pass of the transfers, between frames too (a
  // frame-stepped host waiting for the transfer must not wait for a frame).
  void ResumeBodyWhen(std::function<bool()> ready);
  // A new response begins (after a redirect or an interim 100): only the last
  // one's body counts.
  virtual void OnBodyReset();
  // The status line of the last response ("HTTP/1.1 404 Not Found"), "" before one.
  const std::string& statusLine() const { return statusLine_; }

  void StartTransfer();
  // Sets the outcome and completes the request.
  void Finish(Result result, long responseCode, std::string error);
  void SetOutcome(Result result, long responseCode, std::string error);
  std::string TakeBody() { return std::move(body_); }
  void CompleteRequest() { Complete(); }

 private:
  struct Http;
  struct LocalRead;

  void StartHttp();
  void StartLocal(std::string path);
  void OnHttpDone(int code);
  void CancelTransfer();

  std::string url_;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  int timeoutSeconds_ = 0;
  int connectTimeoutSeconds_ = 0;
  int stallSeconds_ = 0;
  uint64_t maxBodyBytes_ = 0;
  bool sent_ = false;

  Result result_ = Result::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  uint64_t received_ = 0;  // body bytes of the current response, kept or streamed
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  std::string statusLine_;
  std::vector<WebCookie> cookies_;

  std::unique_ptr<Http> http_;
  std::shared_ptr<LocalRead> local_;
};

}  // namespace engine
