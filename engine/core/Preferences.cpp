/*
 * Reads a JSON object into a map of typed values at construction, answers lookups and changes from
 * that map, and writes it back in Save. On disk each entry is an object with a type name and a
 * value, so an int 1 and a float 1 stay distinct after a reload. ReadEntry checks one entry, and
 * Load keeps the good ones and reports the rest in a single warning. The setters and deletions
 * raise dirty_, Save does nothing without it, and only a successful write lowers it.
 */
#include "engine/core/Preferences.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

Preferences::Preferences(std::string filePath) : path_(std::move(filePath)) { Load(); }

namespace {

// The stored value of one entry, or why it cannot be used.
std::variant<int, float, std::string, const char*> ReadEntry(const nlohmann::json& entry) {
  // A bare literal picks the const char* alternative, which marks a reason for refusal; an
  // accepted text is returned as std::string, so the two cannot be confused.
  if (!entry.is_object()) return "not an object";
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string()) return "no type name";
  auto value = entry.find("value");
  if (value == entry.end()) return "no value";
  const auto& name = type->get_ref<const std::string&>();
  if (name == "int") {
    // The unsigned case comes first because is_number_integer() is true for unsigned numbers too,
    // and a huge one would wrap in int64_t. A stored 3000000000 exceeds 2147483647 and ends as
    // "not an int".
    if (value->is_number_unsigned()) {
      uint64_t v = value->get<uint64_t>();
      if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    } else if (value->is_number_integer()) {
      int64_t v = value->get<int64_t>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    }
    return "not an int";
  }
  if (name == "float") {
    if (value->is_number()) {
      // The range is checked as a double, since narrowing an out-of-range value is undefined: 1e39
      // is refused. Whole numbers pass is_number(), so a stored 2 loads as 2.0f.
      double v = value->get<double>();
      if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
    }
    return "not a float";
  }
  if (name == "string") {
    if (value->is_string()) return value->get<std::string>();
    return "not a string";
  }
  return "unknown type";
}

}  // namespace

// A damaged entry costs only itself: the client starts with the rest.
void Preferences::Load() {
  auto text = fs::ReadFile(path_);
  if (!text) return;
  // With exceptions off, a syntax error yields a discarded value. That is not an object either, so
  // the one test below covers broken text as well as valid JSON of another shape.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) {
    Log::Warning("Preferences file is damaged and was ignored: " + path_);
    return;
  }
  size_t dropped = 0;
  std::string first;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    auto read = ReadEntry(it.value());
    if (auto* why = std::get_if<const char*>(&read)) {
      if (dropped++ == 0) first = fmt::format("'{}' ({})", it.key(), *why);
      continue;
    }
    // The visitor is compiled for the reason type too; if constexpr leaves that case empty, and
    // the continue above keeps it from being reached.
    std::visit(
        [&](auto& v) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, const char*>) values_[it.key()] = std::move(v);
        },
        read);
  }
  if (dropped > 0) {
    Log::Warning(
        fmt::format("Preferences file {}: {} damaged entries were dropped, the first {}", path_, dropped, first));
  }
}

int Preferences::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : fallback;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : fallback;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                                                : fallback;
}

// Replaces an entry of whatever type was there, and counts as a change even when the value is the
// same.
void Preferences::SetInt(const std::string& key, int value) {
  values_[key] = value;
  dirty_ = true;
}

void Preferences::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  dirty_ = true;
}

void Preferences::SetString(const std::string& key, std::string value) {
  values_[key] = std::move(value);
  dirty_ = true;
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Preferences::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void Preferences::DeleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool Preferences::Save() {
  if (!dirty_) return true;
  // Starts as an explicit object so that an empty store is written as {}; a default json value
  // would be written as null, which Load refuses.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (auto* i = std::get_if<int>(&value)) {
      doc[key] = {{"type", "int"}, {"value", *i}};
    } else if (auto* f = std::get_if<float>(&value)) {
      doc[key] = {{"type", "float"}, {"value", *f}};
    } else {
      doc[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
  }
  fs::CreateDirectories(fs::DirectoryOf(path_));
  std::string error;
  // On failure dirty_ stays set, so the next Save tries again.
  if (!fs::WriteFileAtomic(path_, doc.dump(1), &error)) {
    Log::Error("Preferences could not be saved: " + error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
