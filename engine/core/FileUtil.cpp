#include "engine/core/FileUtil.h"

#include "engine/core/PackageArchive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

namespace engine::fs {
namespace stdfs = std::filesystem;

std::optional<std::string> ReadFile(const std::string& pathOrJarUrl) {
  constexpr std::string_view kJar = "jar:file://";
  std::string path = StartsWith(pathOrJarUrl, kJar) ? pathOrJarUrl.substr(kJar.size()) : pathOrJarUrl;
  std::string archivePath, entry;
  if (SplitArchivePath(path, &archivePath, &entry)) {
    auto archive = PackageArchive::Open(archivePath);
    if (!archive) return std::nullopt;
    return archive->Read(entry);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

bool Exists(const std::string& path) {
  std::string archivePath, entry;
  if (SplitArchivePath(path, &archivePath, &entry)) {
    auto archive = PackageArchive::Open(archivePath);
    return archive && archive->Contains(entry);
  }
  std::error_code ec;
  return stdfs::exists(path, ec);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return stdfs::is_directory(path, ec);
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string temp = path + ".tmp" + std::to_string(rng() % 1000000);
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return fail("cannot create " + temp);
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(temp.c_str());
    return fail("cannot write " + temp);
  }
  std::error_code ec;
  stdfs::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    return fail("cannot replace " + path + ": " + ec.message());
  }
  return true;
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  stdfs::create_directories(path, ec);
  return stdfs::is_directory(path, ec);
}

bool RemoveAll(const std::string& path) {
  std::error_code ec;
  stdfs::remove_all(path, ec);
  return !stdfs::exists(path, ec);
}

std::string DirectoryOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Trim(std::string_view text) {
  auto isSpace = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  size_t b = 0, e = text.size();
  while (b < e && isSpace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && isSpace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace engine::fs
