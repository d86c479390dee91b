#pragma once
// A zip reader: yields the entries one after another with their data, and, for
// archives whose every entry it decodes itself, opens entries by position so
// several threads can read different entries at once.
//
// Archives with a central directory whose entries are stored or deflated,
// plain or under the traditional PKWARE cipher (also those written as a
// stream, with data descriptors), are read here from the directory. Other
// archives (AES entries, other methods) go through libarchive, and so do files
// without a central directory (cut short): those are scanned from the front,
// so the entries before the damage come out before the failure.
// Errors throw std::runtime_error (std::system_error for I/O) naming the file.

#include "engine/archive/ZipCentralDirectory.h"
#include "engine/archive/ZipEntry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ZipEntryStream;

class ZipReader {
 public:
  // Opens path; an empty password reads plain entries only.
  ZipReader(const std::string& path, const std::string& password);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Moves to the next entry and describes it; false after the last one.
  bool Next(ZipEntry* entry);
  // Up to size bytes of the current entry's data; 0 at its end.
  size_t Read(char* buffer, size_t size);

  // True when the entries are read from the central directory by this reader,
  // so that entries() and Open are available.
  bool Indexed() const { return directory_.has_value(); }
  // Every entry in directory order (only when Indexed).
  const std::vector<ZipCentralDirectory::Record>& entries() const { return directory_->records(); }
  // A stream over the data of entries()[index]; safe to call and to read on
  // any thread while the reader lives (only when Indexed).
  std::unique_ptr<ZipEntryStream> Open(size_t index) const;

 private:
  struct Library;

  std::string path_;
  std::string password_;
  int fd_ = -1;
  std::optional<ZipCentralDirectory> directory_;
  size_t next_ = 0;
  std::unique_ptr<ZipEntryStream> current_;
  std::unique_ptr<Library> library_;
};

}  // namespace engine
