#pragma once
// Writes the bundle file format of BundleFile. Entries keep the order they were
// added in, and nothing but the inputs goes into the file, so the same inputs
// always give the same bytes.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BundleWriter {
 public:
  explicit BundleWriter(std::string bundleName) : name_(std::move(bundleName)) {}

  void Add(std::string assetName, std::string kind, std::string payload);
  size_t size() const { return entries_.size(); }
  // The whole file.
  std::string Build() const;

 private:
  struct Entry {
    std::string name;
    std::string kind;
    std::string payload;
  };
  std::string name_;
  std::vector<Entry> entries_;
};

}  // namespace engine
