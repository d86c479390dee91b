/*
 * Builds the resource list by reading and hashing the files of a tree, and writes it into that
 * same tree.
 */
#include "apps/bundler/ResourceList.h"

#include "apps/bundler/SourceTree.h"
#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"

#include <fmt/format.h>

namespace bundler {

std::string BuildResourceList(const std::string& root, int64_t version, const std::string& platform) {
  const std::string self = platform + "_files.txt";
  std::string lines;
  int64_t total = 0;
  for (const std::string& rel : ListFiles(root)) {
    // A list left by an earlier run would otherwise be hashed into the new one, and the result
    // would change from run to run.
    if (rel == self) continue;
    auto bytes = engine::fs::ReadFile(root + "/" + rel);
    if (!bytes) continue;
    total += static_cast<int64_t>(bytes->size());
    lines += fmt::format("\n{}|{}|{}", rel, engine::Md5Hex(*bytes), bytes->size());
  }
  // The header needs the sum of the sizes, so the lines are gathered first: files of 10 and 20
  // bytes give a header starting with "30|".
  return fmt::format("{}|{}|{}", total, version, platform) + lines;
}

bool WriteResourceList(const std::string& root, int64_t version, const std::string& platform, std::string* error) {
  if (!engine::fs::IsDirectory(root)) {
    if (error) *error = "not a folder: " + root;
    return false;
  }
  return engine::fs::WriteFileAtomic(root + "/" + platform + "_files.txt", BuildResourceList(root, version, platform),
                                     error);
}

}  // namespace bundler
