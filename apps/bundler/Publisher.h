#pragma once
// Lays out a content server folder for a resource tree: OUT/<platform>_files.txt
// (the resource list: header, then "name|md5|size" lines in byte order) and
// every file at OUT/v<version>/<name>@<md5>. Deterministic: the same tree gives
// the same folder. A name that would escape the tree (a link leading outside,
// "..") or break the list format ("|", a line break) is refused and nothing is
// written. A version that is not newer than the one the folder already serves
// is refused unless force is set, so a content server never rolls back by mistake.

#include <cstdint>
#include <string>
#include <vector>

namespace bundler {

// False with the reasons in *errors.
bool Publish(const std::string& tree, int64_t version, const std::string& out, const std::string& platform, bool force,
             std::vector<std::string>* errors);

}  // namespace bundler
