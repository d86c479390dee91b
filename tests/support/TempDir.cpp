/*
 * Makes a uniquely named folder on construction, fills it on request and deletes the whole tree on
 * destruction.
 */
#include "tests/support/TempDir.h"

#include "engine/core/FileUtil.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/client417-XXXXXX";
  // mkdtemp overwrites the six X's in place, so base then holds the real name.
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  path_ = base;
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
  std::string full = path_ + "/" + relative;
  engine::fs::CreateDirectories(engine::fs::DirectoryOf(full));
  engine::fs::WriteFile(full, content);
  return full;
}

}  // namespace testing_support
