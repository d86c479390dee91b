/*
 * Carries one GET from Send to completion by a path chosen from the URL's scheme. HTTP uses a curl
 * easy handle whose header and write callbacks fill the request while TransferDriver polls it;
 * OnHttpDone then turns curl's code and the status into a result. Local URLs are read by a posted
 * job that shares a LocalRead with the request, and an unsupported URL is reported through the
 * same kind of record. Each path sets the outcome first and then calls OnTransferDone, which
 * completes the request unless a subclass overrides it. CancelTransfer cuts any of them short.
 */
#include "engine/web/WebRequest.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/web/TransferDriver.h"

#include <fmt/format.h>
#include <zlib.h>

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine {
namespace {

bool g_verbose = false;  // main thread only

// Sizes are compared first because string_view data need not end in a null; strncasecmp then stays
// within both.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string TrimLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return std::string(s);
}

// One line of curl's cookie list (the Netscape cookie file format).
bool ParseCookieLine(std::string_view line, WebCookie* out) {
  // Splits the line into seven tab-separated fields; one with fewer than six tabs is refused and
  // out stays untouched. The fields "#HttpOnly_host", FALSE, /, TRUE, 0, sid, abc give domain
  // host, path /, httpOnly and secure set, expires 0, name sid and value abc.
  std::vector<std::string_view> f;
  size_t start = 0;
  while (f.size() < 6) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return false;
    f.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  // Everything after the sixth tab is the value, so tabs inside it survive.
  f.push_back(line.substr(start));
  WebCookie c;
  std::string_view domain = f[0];
  constexpr std::string_view kHttpOnly = "#HttpOnly_";
  if (domain.substr(0, kHttpOnly.size()) == kHttpOnly) {
    c.httpOnly = true;
    domain.remove_prefix(kHttpOnly.size());
  }
  c.domain = std::string(domain);
  c.path = std::string(f[2]);
  c.secure = f[3] == "TRUE";
  c.expires = std::strtoll(std::string(f[4]).c_str(), nullptr, 10);
  c.name = std::string(f[5]);
  c.value = std::string(f[6]);
  *out = std::move(c);
  return true;
}

}  // namespace

struct WebRequest::Http {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_off_t expected = -1;
  curl_off_t received = 0;  // body bytes as sent, before decoding

  // The body is decoded here rather than by curl, which accepts a compressed
  // stream that stops early (the length matching what was sent) as complete.
  bool encodingKnown = false;
  // True while zs holds inflate state that inflateEnd must free; EndDecoding clears it, so a
  // second call frees nothing twice.
  bool inflating = false;
  bool streamEnded = false;
  std::string decodeError;
  std::string bodyError;  // why the body was refused (past maxBodyBytes)
  z_stream zs{};
  std::string decoded;  // inflated bytes not yet taken by OnBodyData, reused
  size_t rawAhead = 0;  // compressed bytes curl will hand over again that the decoder has seen

  ~Http() {
    EndDecoding();
    // The header list is freed after the handle, since curl keeps a pointer to the list rather
    // than a copy.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
  void EndDecoding() {
    if (inflating) inflateEnd(&zs);
    inflating = false;
    encodingKnown = false;
    streamEnded = false;
  }
  // Reads the response's encoding once; true when the body must go through
  // Decode: it is compressed (the encodings requested: gzip, deflate), or the
  // decoder could not start (decodeError is set and Decode fails).
  bool Prepare(const std::string& contentEncoding) {
    if (!encodingKnown) {
      // Set before the coding is examined, so later chunks reuse the answer and inflateInit2 never
      // runs over live state.
      encodingKnown = true;
      std::string coding = TrimLine(contentEncoding);
      std::transform(coding.begin(), coding.end(), coding.begin(), [](unsigned char c) { return std::tolower(c); });
      if (coding == "gzip" || coding == "x-gzip" || coding == "deflate") {
        // inflateInit2 reads the allocator fields, and zeroed ones select zlib's own; this also
        // wipes what an earlier response left.
        zs = z_stream{};
        // 15 + 32: the window of either wrapper, gzip or zlib, told by its header.
        if (inflateInit2(&zs, 15 + 32) != Z_OK) {
          decodeError = "cannot start decoding the response body";
          return true;
        }
        inflating = true;
      }
    }
    return inflating || !decodeError.empty();
  }
  // Inflates a compressed chunk into body. False with decodeError set when the
  // data cannot be inflated.
  bool Decode(const char* data, size_t size, std::string& body) {
    if (!decodeError.empty()) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    // Each pass yields at most 16384 bytes, so a small chunk that expands a lot takes several. If
    // avail_out comes back as 6384, 10000 bytes are appended.
    char out[16384];
    while (zs.avail_in > 0) {
      // More data after a finished stream is the next gzip member.
      if (streamEnded) {
        // The reset keeps the window setting given to inflateInit2, so the next member is again
        // recognised by its own header.
        inflateReset(&zs);
        streamEnded = false;
      }
      zs.next_out = reinterpret_cast<Bytef*>(out);
      zs.avail_out = sizeof out;
      int rc = inflate(&zs, Z_NO_FLUSH);
      body.append(out, sizeof out - zs.avail_out);
      if (rc == Z_STREAM_END) {
        streamEnded = true;
      } else if (rc != Z_OK) {
        // Bytes inflated before the damage stay in body, but the write callback returns 0 without
        // passing them on. With decodeError set, a further call fails at once.
        decodeError = std::string("the compressed response body is damaged: ") + (zs.msg ? zs.msg : "bad data");
        return false;
      }
    }
    return true;
  }
  // Whether a compressed body reached its end (trivially so for a plain one).
  bool BodyComplete() const { return !inflating || streamEnded || received == 0; }
};

// Shared with the background read; owner is cleared when the request lets go.
struct WebRequest::LocalRead {
  // Used on the main thread only; the background job keeps to the other fields. Null means the
  // result is dropped on delivery.
  WebRequest* owner = nullptr;
  std::string path;
  uint64_t limit = 0;
  bool tooLarge = false;
  std::optional<std::string> data;
};

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_unique<WebRequest>(std::move(url)); }

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

WebRequest::~WebRequest() { CancelTransfer(); }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  for (auto& [n, v] : requestHeaders_) {
    if (SameName(n, name)) {
      // The entry is changed in place, so it keeps its position and the spelling of the name used
      // first.
      v = std::move(value);
      return;
    }
  }
  requestHeaders_.emplace_back(std::move(name), std::move(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
  for (const auto& [n, v] : requestHeaders_)
    if (SameName(n, name)) return v;
  return {};
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [n, v] : responseHeaders_)
    if (SameName(n, name)) return v;
  return {};
}

WebRequest& WebRequest::Send() {
  if (sent_) return *this;
  sent_ = true;
  Start();
  return *this;
}

void WebRequest::Start() { StartTransfer(); }

void WebRequest::OnTransferDone() { Complete(); }

void WebRequest::StartTransfer() {
  constexpr std::string_view kJar = "jar:file://";
  constexpr std::string_view kFile = "file://";
  if (fs::StartsWith(url_, kJar)) {
    StartLocal(url_.substr(kJar.size()));
  } else if (fs::StartsWith(url_, kFile)) {
    StartLocal(url_.substr(kFile.size()));
  } else if (fs::StartsWith(url_, "http://") || fs::StartsWith(url_, "https://")) {
    StartHttp();
  } else {
    // Reported at the next frame like every other outcome, never inside Send.
    auto local = std::make_shared<LocalRead>();
    local->owner = this;
    local_ = local;
    TransferDriver::Get()->PostMain([local] {
      if (WebRequest* owner = local->owner) {
        owner->local_.reset();
        owner->SetOutcome(Result::ConnectionError, 0, "Unsupported URL: " + owner->url_);
        owner->OnTransferDone();
      }
    });
  }
}

void WebRequest::StartLocal(std::string path) {
  auto local = std::make_shared<LocalRead>();
  local->owner = this;
  local->path = std::move(path);
  local->limit = maxBodyBytes_;
  local_ = local;
  TransferDriver::Get()->Post(
      [local] {
        // A directory leaves data empty and so ends as "Cannot read". The limit is applied once
        // the whole file is in memory: with limit 10, a file of 10 bytes passes, while one of 11
        // is dropped and tooLarge selects the other message.
        if (!fs::IsDirectory(local->path)) local->data = fs::ReadFile(local->path);
        if (local->data && local->limit > 0 && local->data->size() > local->limit) {
          local->data.reset();
          local->tooLarge = true;
        }
      },
      [local] {
        WebRequest* owner = local->owner;
        if (!owner) return;
        // Let go before completing, so CancelTransfer finds nothing left to cancel. OnTransferDone
        // may run callbacks that destroy the request, so owner must not be used after that call.
        owner->local_.reset();
        if (local->data) {
          owner->body_ = std::move(*local->data);
          owner->received_ = owner->body_.size();
          owner->SetOutcome(Result::Success, 200, {});
        } else if (local->tooLarge) {
          owner->SetOutcome(Result::ConnectionError, 0,
                            fmt::format("{} is larger than {} bytes", owner->url_, local->limit));
        } else {
          owner->SetOutcome(Result::ConnectionError, 0, "Cannot read " + owner->url_);
        }
        owner->OnTransferDone();
      });
}

void WebRequest::StartHttp() {
  http_ = std::make_unique<Http>();
  CURL* easy = curl_easy_init();
  http_->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  // Keeps curl from using signals for its timeouts, which do not mix well with a process that runs
  // other threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same schemes, so a response cannot send the request on to a file
  // URL.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // This makes curl send the Accept-Encoding header, while the next option stops it from decoding.
  // Both are needed: the write callback expects raw bytes, and a body curl had already inflated
  // would fail in Decode.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing preloaded
  // curl writes into this buffer during the transfer, so it lives in Http and outlasts the handle,
  // which ~Http cleans up first.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, http_->errorText);
  if (g_verbose) {
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(
        easy, CURLOPT_DEBUGFUNCTION, +[](CURL*, curl_infotype type, char* data, size_t size, void*) -> int {
          // The other kinds carry headers and body bytes. The lowercase copy below serves only the
          // search; the note is logged in its own case.
          if (type != CURLINFO_TEXT) return 0;
          std::string line = TrimLine(std::string_view(data, size));
          // The cookie engine's notes carry the values.
          std::string lower = line;
          std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
          if (lower.find("cookie") == std::string::npos) Log::Info("[http] " + line);
          return 0;
        });
  }
  if (timeoutSeconds_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds_) * 1000L);
  if (stallSeconds_ > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds_));
  }
  if (connectTimeoutSeconds_ > 0)
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutSeconds_) * 1000L);
  for (const auto& [name, value] : requestHeaders_) {
    // "Name;" is curl's way of sending a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    http_->headers = curl_slist_append(http_->headers, line.c_str());
  }
  if (http_->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, http_->headers);

  // curl holds a raw pointer to the request, so the request must stay in place until the transfer
  // is over; the destructor cancels it before the members go.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(
      easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* self = static_cast<WebRequest*>(user);
        Http& http = *self->http_;
        const size_t given = size * count;
        std::string_view body;
        if (http.Prepare(self->GetResponseHeader("Content-Encoding"))) {
          // After a pause curl hands the refused bytes over again, perhaps with
          // more behind them: only what the decoder has not seen goes in.
          size_t seen = std::min(http.rawAhead, given);
          http.received += static_cast<curl_off_t>(given - seen);
          // Returning less than given makes curl end the transfer with a write error.
          if (!http.Decode(data + seen, given - seen, http.decoded)) return 0;
          // Example: 1000 bytes are decoded and then paused, leaving rawAhead at 1000. If curl
          // next offers 1500, only the last 500 are decoded, rawAhead becomes 1500, and acceptance
          // takes it back to 0.
          http.rawAhead = std::max(http.rawAhead, given);
          body = http.decoded;
        } else {
          body = std::string_view(data, given);
        }
        // received_ counts decoded bytes already accepted, so the check covers the body with this
        // chunk included, before OnBodyData sees any of it. A body of exactly maxBodyBytes_
        // passes.
        if (self->maxBodyBytes_ > 0 && self->received_ + body.size() > self->maxBodyBytes_) {
          http.bodyError = fmt::format("the response body is larger than {} bytes", self->maxBodyBytes_);
          return 0;
        }
        switch (self->OnBodyData(body)) {
          case BodyAction::Continue: break;
          // Leaves decoded and rawAhead as they are: the inflated bytes are offered again with
          // whatever follows. A plain chunk has not been counted yet, so its return does not count
          // it twice.
          case BodyAction::Pause: return CURL_WRITEFUNC_PAUSE;
          case BodyAction::Abort: return 0;
        }
        if (http.inflating) {
          http.decoded.clear();
          http.rawAhead -= given;
        } else {
          http.received += static_cast<curl_off_t>(given);
        }
        self->received_ += body.size();
        if (http.expected < 0) {
          curl_off_t length = -1;
          curl_easy_getinfo(http.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
          // -1 means not asked yet; 0 means the length is unknown and progress is left alone.
          http.expected = length > 0 ? length : 0;
        }
        // Both counts are of bytes as sent, so compressed bodies compare correctly. 500 of 1000
        // gives 0.5, and 1000 of 1000 is capped at 0.99, because the request is not complete yet.
        if (http.expected > 0)
          self->SetProgress(std::min(0.99f, static_cast<float>(http.received) / static_cast<float>(http.expected)));
        return given;
      });
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(
      easy, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* self = static_cast<WebRequest*>(user);
        std::string_view line(data, size * count);
        if (line.substr(0, 5) == "HTTP/") {
          // A new response begins (after a redirect or an interim 100): only the
          // last one's headers and body count.
          self->statusLine_ = TrimLine(line);
          self->responseHeaders_.clear();
          self->received_ = 0;
          self->OnBodyReset();
          self->http_->expected = -1;
          self->http_->received = 0;
          // This also clears encodingKnown, so the first body chunk of the new response reads its
          // own Content-Encoding.
          self->http_->EndDecoding();
          self->http_->decoded.clear();
          self->http_->rawAhead = 0;
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
          // The split is at the first colon, so a value such as a URL with a port stays whole. The
          // blank line that ends the headers has no colon and is skipped.
          self->responseHeaders_.emplace_back(TrimLine(line.substr(0, colon)), TrimLine(line.substr(colon + 1)));
        }
        return size * count;
      });

  TransferDriver::Get()->AddHttp(easy, [this](CURLcode code) { OnHttpDone(code); });
}

void WebRequest::OnHttpDone(int codeValue) {
  auto code = static_cast<CURLcode>(codeValue);
  long status = 0;
  curl_easy_getinfo(http_->easy, CURLINFO_RESPONSE_CODE, &status);
  curl_slist* cookies = nullptr;
  if (curl_easy_getinfo(http_->easy, CURLINFO_COOKIELIST, &cookies) == CURLE_OK) {
    for (curl_slist* c = cookies; c; c = c->next) {
      WebCookie cookie;
      if (ParseCookieLine(c->data, &cookie)) cookies_.push_back(std::move(cookie));
    }
    curl_slist_free_all(cookies);
  }
  // Copied out because errorText goes away with http_ below; curl may leave the buffer empty, and
  // then the generic text for the code is used.
  std::string curlError = http_->errorText[0] ? std::string(http_->errorText) : curl_easy_strerror(code);
  // These two come first because they say why the write callback returned 0, which curl itself
  // reports only as a write error.
  if (!http_->bodyError.empty()) {
    curlError = http_->bodyError;
  } else if (!http_->decodeError.empty()) {
    curlError = http_->decodeError;
  } else if (code == CURLE_OK && !http_->BodyComplete()) {
    // curl is satisfied once the promised length has arrived, so a compressed stream cut short by
    // the sender has to be turned into a failure here.
    code = CURLE_PARTIAL_FILE;
    curlError = "the compressed response body ended before its stream did";
  }
  // Frees the handle before OnTransferDone, which may run callbacks that destroy the request; a
  // later CancelTransfer finds nothing to remove.
  http_.reset();

  // The transfer code is judged before the status: a 404 whose body was cut off is a
  // ConnectionError, though responseCode_ still says 404.
  if (code != CURLE_OK) {
    SetOutcome(Result::ConnectionError, status, std::move(curlError));
  } else if (status >= 400) {
    SetOutcome(Result::ProtocolError, status, statusLine_.empty() ? fmt::format("HTTP error {}", status) : statusLine_);
  } else {
    SetOutcome(Result::Success, status, {});
  }
  OnTransferDone();
}

WebRequest::BodyAction WebRequest::OnBodyData(std::string_view chunk) {
  body_.append(chunk);
  return BodyAction::Continue;
}

void WebRequest::ResumeBodyWhen(std::function<bool()> ready) {
  // Without an HTTP transfer there is nothing to resume, and ready is dropped without being
  // called.
  if (!http_ || !http_->easy) return;
  if (TransferDriver* driver = TransferDriver::Get()) driver->ResumeWhen(http_->easy, std::move(ready));
}

// Counterpart of the default OnBodyData: a subclass that stores the body elsewhere has to discard
// its own copy here.
void WebRequest::OnBodyReset() { body_.clear(); }

// Does not complete the request, so OnTransferDone can still run a subclass's processing between
// the outcome and Complete.
void WebRequest::SetOutcome(Result result, long responseCode, std::string error) {
  result_ = result;
  responseCode_ = responseCode;
  error_ = std::move(error);
}

void WebRequest::Finish(Result result, long responseCode, std::string error) {
  SetOutcome(result, responseCode, std::move(error));
  Complete();
}

void WebRequest::CancelTransfer() {
  if (http_) {
    // The handle leaves the driver before reset frees it; curl must not be left polling a freed
    // handle.
    if (TransferDriver* driver = TransferDriver::Get()) driver->RemoveHttp(http_->easy);
    http_.reset();
  }
  if (local_) {
    // The posted job may still be queued or running and holds its own reference, so it is disowned
    // rather than stopped; delivery then sees a null owner and returns.
    local_->owner = nullptr;
    local_.reset();
  }
}

void WebRequest::Abort() {
  // Calls before Send or after completion do nothing. A request whose transfer has ended but which
  // a subclass has not completed still passes, so OnAbort gets to stop that work.
  if (!sent_ || isDone()) return;
  CancelTransfer();
  OnAbort();
  // Comes last, because waiters run from here and the transfer and the subclass's work must
  // already be gone.
  Finish(Result::ConnectionError, 0, "Request aborted");
}

std::string WebRequest::EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    // The unsigned cast matters: as a signed char, a byte of 0x80 or above would be negative and
    // index outside kHex below.
    auto c = static_cast<unsigned char>(ch);
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += ch;
    } else {
      // The high four bits give the first digit and the low four the second: a space (0x20)
      // becomes "%20", so "a b#.png" turns into "a%20b%23.png".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void WebRequest::SetVerbose(bool verbose) { g_verbose = verbose; }
bool WebRequest::verbose() { return g_verbose; }

size_t WebRequest::httpTransfersInFlight() {
  TransferDriver* driver = TransferDriver::Get();
  // Once the driver has been torn down, the count is 0.
  return driver ? driver->httpCount() : 0;
}

// Abort already frees the transfer; a completion callback it runs may even
// destroy the request, so nothing touches it afterwards.
void WebRequest::Dispose() { Abort(); }

}  // namespace engine
