#pragma once
// Small helpers shared by the asset tests: bundles built in memory, written
// beside the test, and WAV files made from samples.

#include "engine/assets/BundleWriter.h"
#include "engine/core/FileUtil.h"

#include <cstdint>
#include <string>
#include <vector>

namespace asset_fixtures {

struct Item {
  std::string name;
  std::string kind;
  std::string payload;
};

inline std::string BundleBytes(const std::string& bundleName, const std::vector<Item>& items) {
  engine::BundleWriter writer(bundleName);
  for (const Item& i : items) writer.Add(i.name, i.kind, i.payload);
  return writer.Build();
}

inline std::string WriteBundle(const std::string& path, const std::string& bundleName, const std::vector<Item>& items) {
  engine::fs::CreateDirectories(engine::fs::DirectoryOf(path));
  engine::fs::WriteFile(path, BundleBytes(bundleName, items));
  return path;
}

inline void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A WAV file of raw sample bytes.
inline std::string Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
  std::string fmt;
  PutLe(fmt, format, 2);
  PutLe(fmt, channels, 2);
  PutLe(fmt, rate, 4);
  PutLe(fmt, rate * channels * (bits / 8), 4);
  PutLe(fmt, channels * (bits / 8), 2);
  PutLe(fmt, bits, 2);
  std::string out = "RIFF";
  PutLe(out, 4 + 8 + fmt.size() + 8 + data.size(), 4);
  out += "WAVE";
  out += "fmt ";
  PutLe(out, fmt.size(), 4);
  out += fmt;
  out += "data";
  PutLe(out, data.size(), 4);
  out += data;
  return out;
}

// 16-bit PCM from integer samples.
inline std::string Pcm16(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace asset_fixtures
