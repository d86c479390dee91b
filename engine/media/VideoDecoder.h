#pragma once
// VideoDecoder: reads the video stream of a file frame by frame into RGBA
// pixels, bottom row first (the layout of the engine's textures). Blocking:
// the video player runs it on its own worker thread.

#include "engine/core/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // False with a readable reason when the file is missing, not a video or
  // uses a codec this build cannot decode.
  bool Open(const std::string& path, std::string* error);
  void Close();
  bool isOpen() const;

  int width() const;
  int height() const;
  double frameRate() const;
  // Seconds; estimated from the frame count and rate when the file has none.
  double duration() const;
  // As the container states it, else estimated; 0 when unknown.
  long long frameCount() const;

  // Decodes the next frame into pixels (resized to width x height); its
  // presentation time in seconds from the start goes to *seconds. False at the
  // end of the stream or on a decode error (then *error is set).
  bool Next(std::vector<Color32>& pixels, double* seconds, std::string* error = nullptr);
  // Back to the first frame.
  bool Rewind();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
