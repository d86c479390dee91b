#pragma once
// The resource list of a resource tree ("Android_files.txt"): a header line
// "<total bytes>|<resource version>|<platform>", then one line per file,
// "<relative path>|<md5>|<size>", in byte order of the paths, joined by line
// feeds without a final one. The list itself is not listed.

#include <cstdint>
#include <string>

namespace bundler {

// The list's text for the tree at root.
std::string BuildResourceList(const std::string& root, int64_t version, const std::string& platform);
// Writes root + "/" + platform + "_files.txt"; false with *error set on failure.
bool WriteResourceList(const std::string& root, int64_t version, const std::string& platform, std::string* error);

}  // namespace bundler
