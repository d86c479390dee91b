#pragma once
// Small file helpers shared by the platform and the system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::fs {

// The whole file, or nothing when it cannot be read. Understands archive paths
// of the form "/path/app.apk!/assets/name" (an entry inside a zip), also as a
// "jar:file://" URL.
std::optional<std::string> ReadFile(const std::string& path);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// Writes the file from scratch. Returns false on failure.
bool WriteFile(const std::string& path, std::string_view bytes);
// Writes to a temporary file beside path and renames it over path, so a crash
// leaves either the old file or the new one, never half of it. The temporary
// file has one fixed name per target (TemporaryPathFor), so a crash leaves at
// most one of it, replaced by the next write; the first write of a target in a
// process also removes the numbered ones ("<name>.tmpNNNNNN") of earlier
// builds. Writers of the same target in this process take turns.
// Synced flushes the file to the disk before the rename (a power cut keeps
// the old file or the new one); Unsynced leaves that to the system, for files
// whose writer redoes them when a stop leaves its work unrecorded.
enum class Durability { Synced, Unsynced };
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     Durability durability = Durability::Synced);
// "<dir>/.<name>.tmp" for "<dir>/<name>".
std::string TemporaryPathFor(const std::string& path);
// Creates path and its parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
// Deletes a file or a directory tree; true when nothing is left.
bool RemoveAll(const std::string& path);
// The directory part of a "/"-separated path ("" when there is none).
std::string DirectoryOf(std::string_view path);
std::string FileNameOf(std::string_view path);

bool EndsWith(std::string_view text, std::string_view suffix);
bool StartsWith(std::string_view text, std::string_view prefix);
// Trims the whitespace characters (as the platform's string trim does).
std::string Trim(std::string_view text);

}  // namespace engine::fs
