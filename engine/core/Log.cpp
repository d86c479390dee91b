/*
 * Passes log entries to a shared list of sinks: the console, a file of JSON lines, or a list in
 * memory. Log::Write and Log::WriteUntagged stamp the text with the current frame and call the
 * sinks under one mutex, so entries reach all sinks in the same order. That mutex is not
 * recursive: a sink must not log, or add or remove sinks, from its own Write. CaptureSink has a
 * second mutex because its readers do not hold the first.
 */
#include "engine/core/Log.h"

#include "engine/core/Time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  std::atomic<bool> enabled{true};
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
  static LogState state;
  return state;
}

// ISO 8601 in UTC with milliseconds: "2027-01-03T04:50:08.123Z".
std::string UtcNow() {
  using namespace std::chrono;
  // The clock is read once, so the seconds and the milliseconds belong to the same instant.
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 print as 2027-01.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void ConsoleSink::Write(const LogEntry& entry) {
  // Indexed by the numeric value of the level, so the order must match LogLevel.
  static constexpr const char* kTags[] = {"[INFO] ", "[WARN] ", "[ERROR] "};
  std::FILE* out = entry.level == LogLevel::Info ? stdout : stderr;
  if (!entry.untagged) std::fputs(kTags[static_cast<int>(entry.level)], out);
  std::fwrite(entry.text.data(), 1, entry.text.size(), out);
  std::fputc('\n', out);
  // Flushed per entry, so the last lines are not left in the buffer if the process dies.
  std::fflush(out);
}

// Append mode keeps the lines of earlier runs. If the file cannot be opened, file_ is null and
// Write drops its entries.
JsonLinesSink::JsonLinesSink(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {
  std::random_device random;
  uint64_t id = (uint64_t{random()} << 32) | random();
  // Padded to 16 hex digits: an id of 255 becomes "00000000000000ff".
  runId_ = fmt::format("{:016x}", id);
}

JsonLinesSink::~JsonLinesSink() {
  if (file_) std::fclose(file_);
}

void JsonLinesSink::Write(const LogEntry& entry) {
  if (!file_) return;
  nlohmann::ordered_json line;
  line["time"] = UtcNow();
  line["run"] = runId_;
  line["level"] = LogLevelName(entry.level);
  line["frame"] = entry.frame;
  line["text"] = entry.text;
  // Indent -1 keeps the object on one line, with newlines in the text escaped. Invalid UTF-8 is
  // replaced instead of making dump throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

void CaptureSink::Write(const LogEntry& entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
}

// Returns a copy, so the caller can go through it while other threads log.
std::vector<LogEntry> CaptureSink::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> CaptureSink::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& e : entries_) texts.push_back(e.text);
  return texts;
}

std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& e : entries_)
    if (e.level == level) texts.push_back(e.text);
  return texts;
}

// Matches a whole text, not a part of one.
bool CaptureSink::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; });
}

bool CaptureSink::ContainsPrefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  // substr stops at the end of a short text, so "ab" does not match the prefix "abc".
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return std::string_view(e.text).substr(0, prefix.size()) == prefix; });
}

void CaptureSink::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void Log::Write(LogLevel level, std::string text) {
  LogState& state = State();
  if (!state.enabled.load(std::memory_order_relaxed)) return;
  LogEntry entry{level, Time::frameCount(), std::move(text)};
  std::lock_guard lock(state.mutex);
  for (const auto& sink : state.sinks) sink->Write(entry);
}

// Does not consult the enabled flag, so these entries get through while logging is switched off.
void Log::WriteUntagged(LogLevel level, std::string text) {
  LogState& state = State();
  LogEntry entry{level, Time::frameCount(), std::move(text), true};
  std::lock_guard lock(state.mutex);
  for (const auto& sink : state.sinks) sink->Write(entry);
}

void Log::SetEnabled(bool enabled) { State().enabled.store(enabled); }
bool Log::Enabled() { return State().enabled.load(); }

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // The sink must not be null, as Write calls it unchecked. One added twice gets each entry twice,
  // and RemoveSink drops both.
  state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.erase(std::remove(state.sinks.begin(), state.sinks.end(), sink), state.sinks.end());
}

void Log::ClearSinks() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.clear();
}

}  // namespace engine
