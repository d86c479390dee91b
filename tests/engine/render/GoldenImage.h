#pragma once
// Compares a drawn frame with a stored PNG under tests/fixtures/golden/. A
// pixel matches when every channel is within the tolerance; a few stray
// pixels (antialiased glyph edges) are allowed. On a mismatch the actual
// frame and a diff image (mismatches in red over a dimmed copy of the
// expected image) go to <build>/golden-out/ and the message names them.
//
// Regenerate the stored images after an intended change with
//   UPDATE_GOLDENS=1 ctest -R Golden
// and look at them before committing.

#include "engine/core/FileUtil.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/PngCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace golden {

inline std::string StoredPath(const std::string& name) {
  return std::string(TEST_FIXTURES_DIR) + "/golden/" + name + ".png";
}

inline ::testing::AssertionResult MatchesGolden(const engine::FrameBuffer& frame, const std::string& name,
                                                int tolerance = 3, double allowedFraction = 0.0005) {
  using namespace engine;
  const std::string stored = StoredPath(name);
  std::vector<uint8_t> png = frame.EncodePng();
  auto bytes = [](const std::vector<uint8_t>& v) {
    return std::string_view(reinterpret_cast<const char*>(v.data()), v.size());
  };
  const char* update = std::getenv("UPDATE_GOLDENS");
  if (update && *update && std::string(update) != "0") {
    if (!fs::WriteFileAtomic(stored, bytes(png))) return ::testing::AssertionFailure() << "cannot write " << stored;
    return ::testing::AssertionSuccess() << "rewrote " << stored;
  }
  const std::string outDir = std::string(TEST_BINARY_DIR) + "/golden-out";
  fs::CreateDirectories(outDir);
  const std::string actualPath = outDir + "/" + name + ".actual.png";
  auto file = fs::ReadFile(stored);
  if (!file) {
    fs::WriteFile(actualPath, bytes(png));
    return ::testing::AssertionFailure() << "no stored image " << stored << " (actual frame in " << actualPath
                                         << "; UPDATE_GOLDENS=1 stores it)";
  }
  auto expected = PngCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(file->data()), file->size()));
  if (!expected || expected->width != frame.width() || expected->height != frame.height()) {
    fs::WriteFile(actualPath, bytes(png));
    return ::testing::AssertionFailure() << stored << " is not a " << frame.width() << "x" << frame.height()
                                         << " PNG (actual frame in " << actualPath << ")";
  }
  std::vector<Color32> diff(expected->pixels.size());
  size_t bad = 0;
  int worst = 0;
  for (size_t i = 0; i < diff.size(); ++i) {
    Color32 a = frame.pixels()[i], e = expected->pixels[i];
    int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
    worst = std::max(worst, d);
    if (d > tolerance) {
      ++bad;
      diff[i] = Color32(255, 0, 0, 255);
    } else {
      diff[i] =
          Color32(static_cast<uint8_t>(e.r / 3), static_cast<uint8_t>(e.g / 3), static_cast<uint8_t>(e.b / 3), 255);
    }
  }
  if (bad <= static_cast<size_t>(allowedFraction * static_cast<double>(diff.size())))
    return ::testing::AssertionSuccess();
  const std::string diffPath = outDir + "/" + name + ".diff.png";
  fs::WriteFile(actualPath, bytes(png));
  fs::WriteFile(diffPath, bytes(PngCodec::Encode(frame.width(), frame.height(), diff)));
  return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ by more than " << tolerance
                                       << " (worst " << worst << "); actual " << actualPath << ", diff " << diffPath;
}

}  // namespace golden
