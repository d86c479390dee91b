#pragma once
// The engine log: three levels, one on/off switch, any number of sinks.
// Main thread and I/O threads may both write; sinks are called under one lock.

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  int frame;  // Time::frameCount() when written
  std::string text;
  bool untagged = false;  // a host's own line: the console shows it as it is
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

// Writes "[INFO] text" lines to stdout (errors and warnings to stderr);
// untagged entries without the tag.
class ConsoleSink final : public LogSink {
 public:
  void Write(const LogEntry& entry) override;
};

// Appends one JSON object per entry: {"time":"2027-01-03T04:50:08.123Z",
// "run":"<16 hex digits>","level":"info","frame":N,"text":"..."}. The time is
// UTC when the entry was written; the run id is drawn when the sink opens, so
// the runs that appended to one file tell apart.
class JsonLinesSink final : public LogSink {
 public:
  explicit JsonLinesSink(const std::string& path);
  ~JsonLinesSink() override;
  bool ok() const { return file_ != nullptr; }
  const std::string& runId() const { return runId_; }
  void Write(const LogEntry& entry) override;

 private:
  std::FILE* file_;
  std::string runId_;
};

// Keeps every entry in memory; tests assert on it.
class CaptureSink final : public LogSink {
 public:
  void Write(const LogEntry& entry) override;
  std::vector<LogEntry> Entries() const;
  std::vector<std::string> Texts() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(std::string_view text) const;
  bool ContainsPrefix(std::string_view prefix) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

class Log {
 public:
  static void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
  static void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  static void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
  static void Write(LogLevel level, std::string text);
  // A host's own line (a loading status, why the run failed): on the console
  // without a level tag, in every other sink like any line. The game's log
  // switch does not silence it.
  static void WriteUntagged(LogLevel level, std::string text);

  // The one switch: while disabled nothing reaches any sink.
  static void SetEnabled(bool enabled);
  static bool Enabled();

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  static void ClearSinks();
};

// Log output in the form other runtimes print booleans: "True" / "False".
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace engine
