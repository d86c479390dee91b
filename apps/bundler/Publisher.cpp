/*
 * Copies a resource tree into a versioned server folder and then replaces the resource list that
 * points clients at it. The version is compared with the published list first, then the file names
 * are checked as a group, then the files are copied, and the list goes last. A failure before that
 * final step leaves the previous list in place.
 */
#include "apps/bundler/Publisher.h"

#include "apps/bundler/ResourceList.h"
#include "apps/bundler/SourceTree.h"
#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

namespace bundler {

namespace stdfs = std::filesystem;

namespace {

// The version in the header ("total|version|platform") of a published list, if any.
std::optional<int64_t> PublishedVersion(const std::string& listPath) {
  auto text = engine::fs::ReadFile(listPath);
  if (!text) return std::nullopt;
  // For "1234|7|Android" the bars are at 4 and 6, so the field is "7". A text without a line break
  // is taken whole as the header.
  std::string_view header = std::string_view(*text).substr(0, text->find_first_of("\r\n"));
  size_t first = header.find('|'), second = header.find('|', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  std::string_view field = header.substr(first + 1, second - first - 1);
  int64_t version = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), version);
  // The number must fill the field: "7a" counts as no version, and Publish then goes ahead as for
  // a new folder.
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return version;
}

}  // namespace

bool Publish(const std::string& tree, int64_t version, const std::string& out, const std::string& platform, bool force,
             std::vector<std::string>* errors) {
  if (!engine::fs::IsDirectory(tree)) {
    errors->push_back("not a folder: " + tree);
    return false;
  }
  const std::string self = platform + "_files.txt";
  if (auto published = PublishedVersion(out + "/" + self); published && *published >= version && !force) {
    errors->push_back("version " + std::to_string(version) + " is not newer than version " +
                      std::to_string(*published) + " that " + out + " already serves (--force publishes it anyway)");
    return false;
  }
  std::error_code ec;
  const stdfs::path root = stdfs::canonical(tree, ec);
  std::vector<std::string> names;
  for (const std::string& name : ListFiles(tree)) {
    if (name == self) continue;
    stdfs::path real = stdfs::canonical(root / name, ec);
    // Compares resolved paths component by component, so a link is judged by where it leads, and a
    // sibling such as "/data/tree2" does not pass as part of "/data/tree".
    auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (ec || r != root.end() || !IsSafeRelativePath(name) || name.find_first_of("|\r\n") != std::string::npos) {
      errors->push_back("refused: " + name + " escapes the tree or cannot be listed");
      continue;
    }
    names.push_back(name);
  }
  // Refused names are gathered first, so one run reports them together before anything is written.
  // The caller must pass an empty vector, since earlier entries would also stop the run here.
  if (!errors->empty()) return false;

  const std::string dir = out + "/v" + std::to_string(version) + "/";
  for (const std::string& name : names) {
    auto bytes = engine::fs::ReadFile(tree + "/" + name);
    std::string target = dir + name + "@" + engine::Md5Hex(bytes.value_or(""));
    std::string error;
    if (!bytes || !engine::fs::CreateDirectories(engine::fs::DirectoryOf(target)) ||
        !engine::fs::WriteFileAtomic(target, *bytes, &error)) {
      errors->push_back("cannot publish " + name + (error.empty() ? "" : ": " + error));
      return false;
    }
  }
  std::string error;
  if (!engine::fs::WriteFileAtomic(out + "/" + self, BuildResourceList(tree, version, platform), &error)) {
    errors->push_back(error);
    return false;
  }
  return true;
}

}  // namespace bundler
