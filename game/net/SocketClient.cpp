#include "game/net/SocketClient.h"

#include "engine/core/Log.h"
#include "engine/net/Gzip.h"
#include "engine/net/MainThreadInbox.h"
#include "engine/net/TcpConnection.h"
#include "game/net/NetworkManager.h"

#include <fmt/format.h>

#include <cstring>
#include <exception>
#include <stdexcept>

using engine::Log;
using engine::net::Gzip;
using engine::net::TcpConnection;
using LuaFramework::DisType;
using LuaFramework::NetworkManager;
using LuaFramework::Protocol;
using LuaFramework::SocketStatus;

namespace {
// Little-endian whatever the host's byte order: 2C 01 00 00 reads as 300. The bytes are joined as
// unsigned, so the top one is not shifted into a sign bit.
int32_t ReadInt32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}
void WriteInt32(uint8_t* p, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
// At s[i]: the length of the well-formed UTF-8 sequence there (valid true), or
// of the ill-formed part that one replacement character stands for: the lead
// byte and the continuation bytes that could still have completed it.
size_t Utf8Sequence(const std::string& s, size_t i, bool* valid) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as negative.
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  *valid = true;
  if (c < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  // C0 and C1 could only begin overlong forms, so they fall through to the invalid branch.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    *valid = false;
    return 1;
  }
  // Stops before the first byte that does not fit. E2 82 41 gives length 2 and invalid, and 41 is
  // then read as a character of its own.
  size_t n = 1;
  for (; n < need && i + n < s.size(); ++n) {
    unsigned char b = at(i + n);
    bool ok = n == 1 ? (b >= lo && b <= hi) : (b & 0xC0) == 0x80;
    if (!ok) break;
  }
  if (n < need) *valid = false;
  return n;
}

// The body as UTF-8 text: every ill-formed byte becomes U+FFFD, as a decoder
// does, so the scripts never see bytes their JSON codec would refuse.
std::string DecodeUtf8(std::string bytes) {
  size_t i = 0;
  bool valid = true;
  while (i < bytes.size()) {
    // Eight ASCII bytes at a time: the usual JSON body is mostly ASCII.
    uint64_t word;
    // The mask tests the top bit of all eight bytes together. memcpy is used because the position
    // may not be aligned for a 64-bit read.
    while (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0))
      i += 8;
    if (i == bytes.size()) break;
    size_t n = Utf8Sequence(bytes, i, &valid);
    if (!valid) break;
    i += n;
  }
  // Well-formed text is returned as it came; only a body with an ill-formed part is rebuilt.
  if (i == bytes.size()) return bytes;
  // Everything before i is known to be valid and is copied in one go. For "a", E2 82, "b" the
  // result is "a", one U+FFFD, "b".
  std::string out = bytes.substr(0, i);
  while (i < bytes.size()) {
    size_t n = Utf8Sequence(bytes, i, &valid);
    if (valid)
      out.append(bytes, i, n);
    else
      out += "\xEF\xBF\xBD";
    i += n;
  }
  return out;
}

const char* DisTypeName(DisType kind) { return kind == DisType::Exception ? "Exception" : "Disconnect"; }
}  // namespace

SocketClient::SocketClient() : byteBuffer_(std::make_shared<std::vector<uint8_t>>(MAX_READ)) {
  if (engine::net::MainThreadInbox* inbox = engine::net::MainThreadInbox::Get()) inbox->Hook();
}

void SocketClient::Queue(std::string code, std::optional<std::string> payload) {
  // Through the inbox, like the game connection's events: both reach the
  // network manager's queue in the order the I/O thread saw them.
  engine::net::MainThreadInbox* inbox = engine::net::MainThreadInbox::Get();
  if (!inbox) return;
  inbox->Post([self = weak_from_this(), code = std::move(code), payload = std::move(payload)]() mutable {
    if (self.lock()) NetworkManager::AddEvent(std::move(code), std::move(payload));
  });
}

SocketClient::~SocketClient() = default;

// Resets the client for use in the given mode. It drops both ciphers, so SetSecurity has to come
// after it.
void SocketClient::OnRegister(int32_t mode) {
  {
    std::lock_guard lock(receiveLock_);
    memStream_.clear();
  }
  mode_ = mode;
  status_ = SocketStatus::Null;
  std::lock_guard lock(streamLock_);
  aux_.Insec(nullptr);
  aux_.Outsec(nullptr);
  client_.reset();
  aux_.RecTimes(0);
}

int32_t SocketClient::RecTimes() const {
  std::lock_guard lock(streamLock_);
  return aux_.RecTimes();
}

const char* SocketClient::ConnectedCode() const { return mode_ == 0 ? Protocol::Connect : Protocol::MineConn; }

// Mode 0 reports with the general codes and any other mode with the mine codes, which lets scripts
// tell the two connections apart in the shared queue.
const char* SocketClient::Code(DisType kind) const {
  if (mode_ == 0) return kind == DisType::Exception ? Protocol::Exception : Protocol::Disconnect;
  return kind == DisType::Exception ? Protocol::MineExcept : Protocol::MineDisconn;
}

void SocketClient::ConnectServer(const std::string& host, int port) {
  Log::Info("Connect Server:" + host + ":" + std::to_string(port));
  SocketStatus status = status_;
  // Only a fresh or closed client may connect; a call while connecting or connected is logged and
  // ignored.
  if (status != SocketStatus::Null && status != SocketStatus::Logout) {
    Log::Info("Status is not Null && Status is not Logout");
    return;
  }
  try {
    // Checked before the cast to uint16_t below, which would turn 65536 into 0. The throw ends in
    // the catch block, whose Close leaves a status that permits another attempt.
    if (port < 0 || port > 65535) throw std::invalid_argument("port out of range: " + std::to_string(port));
    engine::net::TcpOptions options;
    options.sendTimeoutMs = 3000;
    options.receiveTimeoutMs = 3000;
    options.connectTimeoutMs = 3000;
    options.noDelay = true;
    Connection connection = TcpConnection::Create(options);
    {
      // Bytes left over from an earlier connection belong to no frame of this one.
      std::lock_guard lock(receiveLock_);
      memStream_.clear();
    }
    {
      std::lock_guard lock(streamLock_);
      client_ = connection;
    }
    status_ = SocketStatus::Connecting;
    Log::Info(fmt::format("address family:{0}, {1}", host, TcpConnection::kAddressFamily));
    // Held weakly, so a pending attempt does not keep a discarded client alive.
    std::weak_ptr<SocketClient> self = weak_from_this();
    connection->AsyncConnect(host, static_cast<uint16_t>(port), [self, connection](const std::string& error) {
      if (auto client = self.lock()) client->OnConnect(connection, error);
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("Connect Error: ") + e.what());
    Close();
  }
}

// Close empties client_, so a late callback from a closed connection fails this test.
bool SocketClient::IsCurrent(const Connection& connection) const {
  std::lock_guard lock(streamLock_);
  return client_ == connection;
}

bool SocketClient::Connected() const {
  std::lock_guard lock(streamLock_);
  return client_ && client_->connected();
}

void SocketClient::OnConnect(const Connection& connection, const std::string& error) {
  if (!IsCurrent(connection)) return;  // closed or replaced meanwhile
  if (error.empty() && connection->connected()) {
    status_ = SocketStatus::Connected;
    BeginRead(connection);
    Queue(ConnectedCode(), std::nullopt);
  } else {
    ConnectionLost(connection, DisType::Exception, "连接失败或者超时");
  }
}

void SocketClient::BeginRead(const Connection& connection) {
  std::weak_ptr<SocketClient> self = weak_from_this();
  // The lambda's copy of byteBuffer_ keeps the memory valid until the read ends, even if the
  // client is destroyed first.
  connection->AsyncRead(byteBuffer_->data(), MAX_READ,
                        [self, connection, buffer = byteBuffer_](const std::string& error, size_t count) {
                          if (auto client = self.lock()) client->OnRead(connection, error, count);
                        });
}

void SocketClient::OnRead(const Connection& connection, const std::string& error, size_t count) {
  {
    std::lock_guard lock(streamLock_);
    // Not connected while still current: a write failed and ended it, and
    // that write's completion reports the loss with its reason.
    if (client_ != connection || !connection->connected()) return;
  }
  try {
    if (!error.empty()) throw std::runtime_error(error);
    if (count < 1) {
      ConnectionLost(connection, DisType::Disconnect, "bytesRead < 1");
      return;
    }
    OnReceive(byteBuffer_->data(), count);
    std::lock_guard lock(streamLock_);
    if (client_ != connection) return;
    std::memset(byteBuffer_->data(), 0, count);  // the rest is still zero
    BeginRead(connection);
  } catch (const std::exception& e) {
    ConnectionLost(connection, DisType::Exception, e.what());
  }
}

void SocketClient::OnReceive(uint8_t* bytes, size_t count) {
  {
    std::lock_guard lock(streamLock_);
    if (AC4* in = aux_.Insec()) in->Update(bytes, count);
  }
  std::lock_guard lock(receiveLock_);
  memStream_.insert(memStream_.end(), bytes, bytes + count);
  size_t pos = 0;
  const size_t size = memStream_.size();
  try {
    while (size - pos > 8) {
      const uint8_t* header = memStream_.data() + pos;
      int32_t code = ReadInt32(header);
      int32_t length = ReadInt32(header + 4);
      if (length < 0 || length > kMaxFrameBody)
        throw std::runtime_error(fmt::format("frame length {0} out of range (0 to {1})", length, kMaxFrameBody));
      if (size - pos - 8 < static_cast<size_t>(length)) break;
      const uint8_t* body = header + 8;
      std::string text =
          length == 0 ? std::string() : DecodeUtf8(Gzip::Decompress(body, static_cast<size_t>(length), kMaxFrameBody));
      pos += 8 + static_cast<size_t>(length);
      Queue(std::to_string(code), std::move(text));
    }
  } catch (...) {
    memStream_.clear();  // nothing after a broken frame can be framed again
    throw;
  }
  memStream_.erase(memStream_.begin(), memStream_.begin() + static_cast<ptrdiff_t>(pos));
}

// Reserves 8 header bytes, lets the compressed body follow, then fills in the header, as the
// length is known only then. A 20-byte body gives a 28-byte frame with length 20.
std::vector<uint8_t> SocketClient::BuildFrame(int32_t cmd, const std::string& text) {
  std::vector<uint8_t> frame(8);
  Gzip::CompressTo(text, frame);
  WriteInt32(frame.data(), cmd);
  WriteInt32(frame.data() + 4, static_cast<int32_t>(frame.size() - 8));
  return frame;
}

void SocketClient::SendMessage(int32_t cmd, const std::string& buffer) {
  std::vector<uint8_t> frame = BuildFrame(cmd, buffer);
  Connection connection;
  {
    std::lock_guard lock(streamLock_);
    if (client_ && client_->connected()) {
      connection = client_;
      if (AC4* out = aux_.Outsec()) out->Update(frame.data(), frame.size());
    }
  }
  if (!connection) {
    Log::Error("client.connected----->>false");
    return;
  }
  std::weak_ptr<SocketClient> self = weak_from_this();
  connection->AsyncWrite(std::move(frame), [self, connection](const std::string& error) {
    if (error.empty()) return;
    Log::Error("OnWrite--->>>" + error);
    // A failed write ends the connection (nothing after it can be framed):
    // a loss like any other, reported once.
    if (auto client = self.lock()) client->ConnectionLost(connection, DisType::Exception, error);
  });
}

// Leaves the status at Logout, so ConnectServer is accepted again. The ciphers stay installed;
// OnRegister and OnRemove drop them.
void SocketClient::Close() {
  status_ = SocketStatus::Logout;
  Connection connection;
  {
    std::lock_guard lock(streamLock_);
    // Taken out under the lock but closed after it is released, so a callback that needs
    // streamLock_ is not blocked by the closing.
    connection = std::move(client_);
    client_.reset();
  }
  // A connection still connecting is stopped too, so no attempt outlives Close.
  if (connection) connection->Close();
}

void SocketClient::OnRemove() {
  Close();
  {
    std::lock_guard lock(receiveLock_);
    memStream_.clear();
  }
  std::lock_guard lock(streamLock_);
  aux_.Insec(nullptr);
  aux_.Outsec(nullptr);
}

// mode true sets the outgoing cipher and false the incoming one. A new object replaces the old, so
// that direction's key stream starts from the beginning.
void SocketClient::SetSecurity(bool mode, const std::vector<uint8_t>* key) {
  auto cipher = std::make_unique<AC4>();
  if (key) cipher->SetParameter(key->data(), key->size());
  std::lock_guard lock(streamLock_);
  if (mode)
    aux_.Outsec(std::move(cipher));
  else
    aux_.Insec(std::move(cipher));
}

void SocketClient::ConnectionLost(const Connection& connection, DisType kind, const std::string& message) {
  {
    // The first to see the end reports it; later completions (and a Close
    // from the main thread meanwhile) find it gone.
    std::lock_guard lock(streamLock_);
    if (client_ != connection) return;
    client_.reset();
  }
  status_ = SocketStatus::Logout;  // what Close() does, for this connection
  connection->Close();
  Queue(Code(kind), message);
  Log::Error("Connection was closed by the server:>" + message + " Distype:>" + DisTypeName(kind));
}
