#pragma once
// The key/value preference store (integers, floats, strings), kept in the
// device's private storage. Changes live in memory until Save(), which the
// engine also calls when the application quits. Saving replaces the file
// atomically.

#include <map>
#include <string>
#include <variant>

namespace engine {

class Preferences {
 public:
  explicit Preferences(std::string filePath);

  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the store when it changed; false (and an error line) on failure.
  bool Save();

  const std::string& filePath() const { return path_; }

 private:
  void Load();
  using Value = std::variant<int, float, std::string>;
  std::string path_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

}  // namespace engine
