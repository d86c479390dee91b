// Decoding a generated 640x360 MPEG-4 clip to RGBA frames: the engine's
// VideoDecoder (what the video player's worker runs) beside the library's own
// read/send/receive/convert loop over the same file. Prints frames per second
// for both and their ratio (goal: at least 0.9).

#include "engine/core/Color.h"
#include "engine/media/VideoClipWriter.h"
#include "engine/media/VideoDecoder.h"

#include "bench/BenchSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 360, kFrames = 60;

// Writes the clip on the first call and returns the same path afterwards, since the static is
// initialised once. A failed write ends the process, so callers can count on a finished file.
const std::string& Clip() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "videodecodebench.mp4").string();
    std::string error;
    if (!engine::VideoClipWriter::WriteTestClip(p, kWidth, kHeight, 30, kFrames, &error)) {
      std::fprintf(stderr, "cannot write the clip: %s\n", error.c_str());
      std::exit(1);
    }
    return p;
  }();
  return path;
}

// Each iteration decodes the whole clip once. Opening stays outside the timed loop, while the
// rewind is inside it, as the seek and flush are in the library loop.
void BM_VideoDecoder(benchmark::State& state) {
  engine::VideoDecoder decoder;
  std::string error;
  if (!decoder.Open(Clip(), &error)) return state.SkipWithError(error.c_str());
  std::vector<engine::Color32> pixels;
  int64_t frames = 0;
  for (auto _ : state) {
    double t = 0;
    while (decoder.Next(pixels, &t)) ++frames;
    benchmark::DoNotOptimize(pixels.data());
    decoder.Rewind();
  }
  // Counts frames rather than iterations, so the rate is frames per second, the figure main
  // compares.
  state.SetItemsProcessed(frames);
}

// The library's decode loop, converting each frame to RGBA as the decoder does.
void BM_LibraryDecodeLoop(benchmark::State& state) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, Clip().c_str(), nullptr, nullptr) < 0) return state.SkipWithError("open");
  avformat_find_stream_info(fmt, nullptr);
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar);
  ctx->thread_count = 1;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  // Holds one tightly packed picture: 640 * 360 * 4 = 921,600 bytes, in rows of 2,560.
  std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  int64_t frames = 0;
  // Drains the decoder after each packet. A packet may yield no frame yet, or several, so the loop
  // runs until the decoder has none to give.
  auto receive = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      // Returns the same context while sizes and format stay the same, so the converter is built
      // for the first frame and then reused.
      sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), kWidth,
                                 kHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
      int stride[4] = {kWidth * 4, 0, 0, 0};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
      av_frame_unref(frame);
      ++frames;
    }
  };
  for (auto _ : state) {
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == stream) avcodec_send_packet(ctx, pkt);
      av_packet_unref(pkt);
      receive();
    }
    // A null packet marks the end of the input and makes the decoder release the frames it still
    // holds back.
    avcodec_send_packet(ctx, nullptr);
    receive();
    benchmark::DoNotOptimize(rgba.data());
    // Both calls are needed before the next iteration: the seek takes the reader back to the
    // start, and the flush lets the drained decoder accept packets again.
    av_seek_frame(fmt, stream, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(ctx);
  }
  state.SetItemsProcessed(frames);
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
}

BENCHMARK(BM_VideoDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDecodeLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Writes the clip before the benchmarks start, which keeps its encoding out of the timings.
  Clip();
  int rc = bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double ours = r.rate("BM_VideoDecoder"), lib = r.rate("BM_LibraryDecodeLoop");
    if (ours > 0 && lib > 0)
      std::printf("VideoDecoder: %.0f frames/s; library loop %.0f frames/s; decoder/library = %.2f (goal >= 0.9)\n",
                  ours, lib, ours / lib);
  });
  // With an error code, a failed removal does not throw and the benchmark's result is still
  // returned.
  std::error_code ec;
  std::filesystem::remove(Clip(), ec);
  return rc;
}
