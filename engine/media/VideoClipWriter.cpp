/*
 * Encodes pictures one by one and writes them into a video file. Open builds the container,
 * encoder, frame buffer and colour converter; Write converts one picture, sends it to the encoder
 * and has Drain move finished packets into the file; Finish flushes the encoder, writes the
 * trailer and frees everything. They share one Impl, whose ok flag remembers an encoding failure
 * until the next successful Open.
 */
#include "engine/media/VideoClipWriter.h"

#include "engine/media/LibAv.h"

namespace engine {

struct VideoClipWriter::Impl {
  const libav::Api* av = nullptr;  // set by the first Open
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int64_t next = 0;
  bool ok = true;

  ~Impl() { Free(); }
  // Works on a half-built state, since Open calls it when a step fails. The av free functions null
  // the pointers they are given, so a second call does nothing. The stream belongs to format and
  // goes with it.
  void Free() {
    if (!av) return;
    if (sws) av->sws_freeContext(sws);
    sws = nullptr;
    av->av_frame_free(&frame);
    av->av_packet_free(&packet);
    av->avcodec_free_context(&codec);
    if (format) {
      if (format->pb) av->avio_closep(&format->pb);
      av->avformat_free_context(format);
    }
    format = nullptr;
  }
  bool Drain() {
    for (;;) {
      int rc = av->avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants another frame first, EOF that a flush has handed out
      // everything; both end the drain normally.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return false;
      // Each frame lasts one tick; without it the container cuts the last one.
      if (packet->duration == 0) packet->duration = 1;
      // Encoder ticks are 1/fps, but the container may choose its own base when the header is
      // written: at 25 fps, tick 1 becomes 512 in a base of 1/12800.
      av->av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av->av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }
};

VideoClipWriter::VideoClipWriter() : impl_(std::make_unique<Impl>()) {}
VideoClipWriter::~VideoClipWriter() = default;

bool VideoClipWriter::Open(const std::string& path, int width, int height, int fps, std::string* error) {
  Impl& d = *impl_;
  d.Free();
  if (!d.av && !(d.av = libav::Get(error))) return false;
  const libav::Api* av = d.av;
  auto fail = [&](const char* why) {
    if (error) *error = why;
    d.Free();
    return false;
  };
  if (av->avformat_alloc_output_context2(&d.format, nullptr, nullptr, path.c_str()) < 0)
    return fail("unknown container");
  const AVCodec* encoder = av->avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return fail("no MPEG-4 encoder");
  d.codec = av->avcodec_alloc_context3(encoder);
  d.codec->width = width;
  d.codec->height = height;
  d.codec->time_base = AVRational{1, fps};
  d.codec->framerate = AVRational{fps, 1};
  d.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  d.codec->gop_size = 12;
  d.codec->bit_rate = 400000;
  // Must be set before avcodec_open2: these containers keep the codec headers once in the file,
  // not in the packets.
  if (d.format->oformat->flags & AVFMT_GLOBALHEADER) d.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (av->avcodec_open2(d.codec, encoder, nullptr) < 0) return fail("cannot open the encoder");
  d.stream = av->avformat_new_stream(d.format, nullptr);
  // Copied after the encoder is open, because opening it fills in the codec headers.
  av->avcodec_parameters_from_context(d.stream->codecpar, d.codec);
  d.stream->time_base = d.codec->time_base;
  if (av->avio_open(&d.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot create the file");
  if (av->avformat_write_header(d.format, nullptr) < 0) return fail("cannot write the header");
  d.frame = av->av_frame_alloc();
  d.frame->format = d.codec->pix_fmt;
  d.frame->width = width;
  d.frame->height = height;
  if (av->av_frame_get_buffer(d.frame, 0) < 0) return fail("no frame buffer");
  d.packet = av->av_packet_alloc();
  d.sws = av->sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                             nullptr, nullptr);
  d.next = 0;
  d.ok = true;
  return true;
}

bool VideoClipWriter::Write(const std::vector<Color32>& pixels) {
  Impl& d = *impl_;
  const libav::Api* av = d.av;
  if (!d.codec || pixels.size() != static_cast<size_t>(d.codec->width) * d.codec->height) return false;
  // The encoder may still hold a reference to the previous picture's buffer; in that case the
  // frame gets a new one here.
  if (av->av_frame_make_writable(d.frame) < 0) return false;
  int w = d.codec->width, h = d.codec->height;
  const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(pixels.data()) + static_cast<size_t>(h - 1) * w * 4,
                           nullptr, nullptr, nullptr};
  // Starting at the last row and stepping back turns bottom-first input into top-first: for 4x3
  // pixels the rows are read at bytes 32, 16 and 0.
  int stride[4] = {-w * 4, 0, 0, 0};
  av->sws_scale(d.sws, src, stride, 0, h, d.frame->data, d.frame->linesize);
  d.frame->pts = d.next++;
  if (av->avcodec_send_frame(d.codec, d.frame) < 0) return d.ok = false;
  return d.ok = d.ok && d.Drain();
}

bool VideoClipWriter::Finish() {
  Impl& d = *impl_;
  if (!d.codec) return false;
  const libav::Api* av = d.av;
  // A null frame starts the flush, so the Drain below runs to EOF and collects the packets the
  // encoder held back.
  av->avcodec_send_frame(d.codec, nullptr);
  bool ok = d.ok && d.Drain() && av->av_write_trailer(d.format) == 0;
  d.Free();
  return ok;
}

bool VideoClipWriter::WriteTestClip(const std::string& path, int width, int height, int fps, int frames,
                                    std::string* error) {
  VideoClipWriter writer;
  if (!writer.Open(path, width, height, fps, error)) return false;
  std::vector<Color32> px(static_cast<size_t>(width) * height);
  // Red steps by 40 and wraps: frame 1 has 40, frame 7 has 280 % 256 = 24, and the colours repeat
  // after 32 frames.
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        px[static_cast<size_t>(y) * width + x] =
            Color32(static_cast<uint8_t>(f * 40 % 256), static_cast<uint8_t>(x * 255 / width),
                    static_cast<uint8_t>(y * 255 / height), 255);
    if (!writer.Write(px)) {
      if (error) *error = "encoding failed";
      return false;
    }
  }
  if (!writer.Finish()) {
    if (error) *error = "cannot finish the file";
    return false;
  }
  return true;
}

}  // namespace engine
