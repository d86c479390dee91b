#pragma once
// VideoClipWriter: encodes RGBA frames (bottom row first) into a silent
// MPEG-4 Part 2 video in the container the file name's extension selects
// (".mp4"). Used to make clips for tests, benchmarks and the demo.

#include "engine/core/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class VideoClipWriter {
 public:
  VideoClipWriter();
  ~VideoClipWriter();
  VideoClipWriter(const VideoClipWriter&) = delete;
  VideoClipWriter& operator=(const VideoClipWriter&) = delete;

  bool Open(const std::string& path, int width, int height, int fps, std::string* error);
  bool Write(const std::vector<Color32>& pixels);
  // Flushes and closes the file; true when everything was written.
  bool Finish();

  // A clip of frames whose colour changes with the frame index.
  static bool WriteTestClip(const std::string& path, int width, int height, int fps, int frames,
                            std::string* error = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
