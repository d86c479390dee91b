#pragma once
// The copy of a packaged video in the app's storage, which the players read
// instead of the package. A copy cut short (the app killed, the disk full)
// must never pass for a complete one, since any file found there is used.

#include <string>
#include <string_view>

// Writes bytes to target under a temporary name, renames it into place and
// checks that target then holds bytes.size() bytes. On failure error says why
// and target holds none of the new bytes.
bool WriteVideoCopy(const std::string& target, std::string_view bytes, std::string* error);
