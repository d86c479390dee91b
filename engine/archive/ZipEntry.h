#pragma once
// One entry of a zip archive as the streaming reader and writer describe it.

#include <cstdint>
#include <ctime>
#include <string>

namespace engine {

struct ZipEntry {
  enum class Type { File, Directory, Symlink, Other };

  std::string name;             // as stored, "/"-separated
  int64_t size = -1;            // uncompressed bytes; -1 when unknown
  int64_t compressedSize = -1;  // stored bytes; -1 when unknown
  std::time_t time = 0;         // modification time
  Type type = Type::File;
};

}  // namespace engine
