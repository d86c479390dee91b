/*
 * Decodes a file's video stream frame by frame into RGBA pixels. Open finds the stream and sets up
 * the decoder; Next feeds it packets until a frame comes out, converts that frame and gives its
 * time counted from the stream's start; Rewind goes back for another pass. The state lives in one
 * Impl that Close empties, and a set codec pointer is what marks the decoder as open. Next returns
 * false both at the end and on failure, but the end leaves error untouched.
 */
#include "engine/media/VideoDecoder.h"

#include "engine/media/LibAv.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {
std::string AvError(const libav::Api* av, int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av->av_strerror(code, buf, sizeof(buf));
  return buf;
}
}  // namespace

struct VideoDecoder::Impl {
  const libav::Api* av = nullptr;  // set by the first Open
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool draining = false;
  double rate = 0;
  double timeBase = 0;
  int64_t startPts = 0;
  // The scaler's output: rows padded and the buffer over-allocated, since its
  // vector code may write past the end of a row.
  std::vector<uint8_t> scaled;

  ~Impl() { Close(); }
  // Also cleans up after an Open that failed halfway. av stays set, so a later Open does not ask
  // for the library table again.
  void Close() {
    if (!av) return;
    if (sws) av->sws_freeContext(sws);
    sws = nullptr;
    av->av_frame_free(&frame);
    av->av_packet_free(&packet);
    av->avcodec_free_context(&codec);
    if (format) av->avformat_close_input(&format);
    stream = -1;
    draining = false;
  }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isOpen() const { return impl_->codec != nullptr; }
void VideoDecoder::Close() { impl_->Close(); }
int VideoDecoder::width() const { return impl_->codec ? impl_->codec->width : 0; }
int VideoDecoder::height() const { return impl_->codec ? impl_->codec->height : 0; }
double VideoDecoder::frameRate() const { return impl_->rate; }

long long VideoDecoder::frameCount() const {
  if (!impl_->format || impl_->stream < 0) return 0;
  AVStream* s = impl_->format->streams[impl_->stream];
  if (s->nb_frames > 0) return s->nb_frames;
  // Without a count in the container it is estimated from the length: 25600 ticks of 1/12800 s at
  // 25 fps are 2 s, or 50 frames.
  if (s->duration > 0 && impl_->rate > 0) return std::llround(s->duration * impl_->timeBase * impl_->rate);
  return 0;
}

double VideoDecoder::duration() const {
  if (!impl_->format || impl_->stream < 0) return 0;
  // Count over rate comes first, so that duration and frameCount agree; the stream's own length is
  // the fallback.
  if (impl_->rate > 0 && frameCount() > 0) return static_cast<double>(frameCount()) / impl_->rate;
  AVStream* s = impl_->format->streams[impl_->stream];
  return s->duration > 0 ? s->duration * impl_->timeBase : 0;
}

bool VideoDecoder::Open(const std::string& path, std::string* error) {
  Impl& d = *impl_;
  d.Close();
  if (!d.av && !(d.av = libav::Get(error))) return false;
  const libav::Api* av = d.av;
  // Failures come back through error; the library's own console lines would
  // only repeat them.
  av->av_log_set_level(AV_LOG_QUIET);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    d.Close();
    return false;
  };
  int rc = av->avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
  if (rc < 0) return fail("cannot open " + path + ": " + AvError(d.av, rc));
  if ((rc = av->avformat_find_stream_info(d.format, nullptr)) < 0) return fail("no stream info: " + AvError(d.av, rc));
  const AVCodec* decoder = nullptr;
  d.stream = av->av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (d.stream < 0 || !decoder) return fail("no decodable video stream in " + path);
  AVStream* s = d.format->streams[d.stream];
  d.codec = av->avcodec_alloc_context3(decoder);
  if (!d.codec || av->avcodec_parameters_to_context(d.codec, s->codecpar) < 0) return fail("bad codec parameters");
  d.codec->thread_count = 1;
  if ((rc = av->avcodec_open2(d.codec, decoder, nullptr)) < 0) return fail("cannot open decoder: " + AvError(d.av, rc));
  if (d.codec->width <= 0 || d.codec->height <= 0) return fail("video without a size");
  AVRational r = av->av_guess_frame_rate(d.format, s, nullptr);
  // 30 stands in when no rate can be guessed, so the rate of an opened video is positive and can
  // be divided by.
  d.rate = r.num > 0 && r.den > 0 ? av_q2d(r) : 30.0;
  d.timeBase = av_q2d(s->time_base);
  // Streams need not start at 0; Next subtracts this so that the reported times do.
  d.startPts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  d.packet = av->av_packet_alloc();
  d.frame = av->av_frame_alloc();
  return true;
}

bool VideoDecoder::Rewind() {
  Impl& d = *impl_;
  if (!d.codec) return false;
  const libav::Api* av = d.av;
  // BACKWARD picks a key frame at or before the start, from which decoding can begin.
  if (av->av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Drops frames buffered before the seek and ends the drained state; without it a decoder that
  // had reached the end would go on reporting EOF.
  av->avcodec_flush_buffers(d.codec);
  d.draining = false;
  return true;
}

bool VideoDecoder::Next(std::vector<Color32>& pixels, double* seconds, std::string* error) {
  Impl& d = *impl_;
  if (!d.codec) return false;
  const libav::Api* av = d.av;
  for (;;) {
    // Asked before reading, since one packet may yield several frames or none. EAGAIN leads on to
    // the next packet.
    int rc = av->avcodec_receive_frame(d.codec, d.frame);
    if (rc == 0) break;
    if (rc == AVERROR_EOF) return false;
    if (rc != AVERROR(EAGAIN)) {
      if (error) *error = "decode failed: " + AvError(d.av, rc);
      return false;
    }
    if (d.draining) return false;
    rc = av->av_read_frame(d.format, d.packet);
    if (rc < 0) {
      // End of the file: let the decoder hand out what it still holds.
      d.draining = true;
      av->avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    if (d.packet->stream_index == d.stream) {
      rc = av->avcodec_send_packet(d.codec, d.packet);
      // The decoder holds its own reference to the data it needs; the packet must be released
      // before the next read, or its buffer would leak.
      av->av_packet_unref(d.packet);
      if (rc < 0 && rc != AVERROR(EAGAIN)) {
        if (error) *error = "corrupt packet: " + AvError(d.av, rc);
        return false;
      }
    } else {
      av->av_packet_unref(d.packet);
    }
  }
  int w = d.codec->width, h = d.codec->height;
  // Reuses the scaler while sizes and format stay the same and builds a new one when they differ.
  // The call frees the old one itself, so d.sws must take the result even when it is null.
  d.sws = av->sws_getCachedContext(d.sws, d.frame->width, d.frame->height, static_cast<AVPixelFormat>(d.frame->format),
                                   w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.sws) {
    av->av_frame_unref(d.frame);
    if (error) *error = "unsupported pixel format";
    return false;
  }
  const size_t row = static_cast<size_t>(w) * 4;
  // Rounds up to a multiple of 64: a width of 100 gives 400 bytes, padded to 448.
  const size_t padded = (row + 63) / 64 * 64;
  d.scaled.resize(padded * static_cast<size_t>(h) + 64);
  uint8_t* dst[4] = {d.scaled.data(), nullptr, nullptr, nullptr};
  int stride[4] = {static_cast<int>(padded), 0, 0, 0};
  av->sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.frame->height, dst, stride);
  // Bottom row first: the top image row becomes the last texture row.
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  uint8_t* out = reinterpret_cast<uint8_t*>(pixels.data());
  for (int y = 0; y < h; ++y)
    std::memcpy(out + static_cast<size_t>(h - 1 - y) * row, d.scaled.data() + static_cast<size_t>(y) * padded, row);
  int64_t pts = d.frame->best_effort_timestamp;
  // With a start of 1024 and a base of 1/12800, timestamp 1536 gives 512 / 12800 = 0.04 s. A frame
  // without a timestamp reports 0.
  if (seconds) *seconds = pts == AV_NOPTS_VALUE ? 0.0 : (pts - d.startPts) * d.timeBase;
  av->av_frame_unref(d.frame);
  return true;
}

}  // namespace engine
