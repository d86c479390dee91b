#pragma once
// One entry of a resource list: a file the content server offers.

#include <cstdint>
#include <string>

namespace LuaFramework {

struct DownloadFile {
  std::string Name;
  std::string Md5;
  int64_t Size = 0;

  // Entries are the same file when their checksums are.
  bool operator==(const DownloadFile& other) const { return Md5 == other.Md5; }
};

}  // namespace LuaFramework
