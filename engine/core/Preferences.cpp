#include "engine/core/Preferences.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace engine {

Preferences::Preferences(std::string filePath) : path_(std::move(filePath)) { Load(); }

void Preferences::Load() {
  auto text = fs::ReadFile(path_);
  if (!text) return;
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) {
    Log::Warning("Preferences file is damaged and was ignored: " + path_);
    return;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const auto& entry = it.value();
    if (!entry.is_object()) continue;
    std::string type = entry.value("type", "");
    const auto& v = entry["value"];
    if (type == "int" && v.is_number_integer()) {
      values_[it.key()] = v.get<int>();
    } else if (type == "float" && v.is_number()) {
      values_[it.key()] = v.get<float>();
    } else if (type == "string" && v.is_string()) {
      values_[it.key()] = v.get<std::string>();
    }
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
  if (!fs::WriteFileAtomic(path_, doc.dump(1), &error)) {
    Log::Error("Preferences could not be saved: " + error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
