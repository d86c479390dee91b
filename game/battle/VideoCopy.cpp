/*
 * Replaces a video file atomically, then compares its size on disk with the bytes given and
 * deletes it on a mismatch.
 */
#include "game/battle/VideoCopy.h"

#include "engine/core/FileUtil.h"

#include <filesystem>

bool WriteVideoCopy(const std::string& target, std::string_view bytes, std::string* error) {
  if (!engine::fs::WriteFileAtomic(target, bytes, error)) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(target, ec);
  if (!ec && size == bytes.size()) return true;
  if (error)
    *error = "wrote " + (ec ? ec.message() : std::to_string(size) + " bytes") + " instead of " +
             std::to_string(bytes.size()) + " bytes";
  // The message is built before this because remove overwrites ec.
  std::filesystem::remove(target, ec);
  return false;
}
