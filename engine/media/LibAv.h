#pragma once
// LibAv: the functions of the system's audio/video libraries that the video
// decoder and the clip writer call, resolved with dlopen when the first video
// opens. Linked directly, those libraries (and the hundred more they pull in)
// were mapped and relocated at every start of every executable, videos or not.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

namespace engine::libav {

// Library (index into Sonames()) and name of every function used.
#define ENGINE_LIBAV_FUNCTIONS(X)       \
  X(0, av_strerror)                     \
  X(0, av_log_set_level)                \
  X(0, av_frame_alloc)                  \
  X(0, av_frame_free)                   \
  X(0, av_frame_unref)                  \
  X(0, av_frame_get_buffer)             \
  X(0, av_frame_make_writable)          \
  X(1, sws_getContext)                  \
  X(1, sws_getCachedContext)            \
  X(1, sws_scale)                       \
  X(1, sws_freeContext)                 \
  X(2, av_packet_alloc)                 \
  X(2, av_packet_free)                  \
  X(2, av_packet_unref)                 \
  X(2, av_packet_rescale_ts)            \
  X(2, avcodec_find_encoder)            \
  X(2, avcodec_alloc_context3)          \
  X(2, avcodec_free_context)            \
  X(2, avcodec_parameters_to_context)   \
  X(2, avcodec_parameters_from_context) \
  X(2, avcodec_open2)                   \
  X(2, avcodec_flush_buffers)           \
  X(2, avcodec_send_packet)             \
  X(2, avcodec_receive_frame)           \
  X(2, avcodec_send_frame)              \
  X(2, avcodec_receive_packet)          \
  X(3, avformat_open_input)             \
  X(3, avformat_find_stream_info)       \
  X(3, avformat_close_input)            \
  X(3, avformat_alloc_output_context2)  \
  X(3, avformat_new_stream)             \
  X(3, avformat_write_header)           \
  X(3, avformat_free_context)           \
  X(3, av_find_best_stream)             \
  X(3, av_guess_frame_rate)             \
  X(3, av_seek_frame)                   \
  X(3, av_read_frame)                   \
  X(3, av_interleaved_write_frame)      \
  X(3, av_write_trailer)                \
  X(3, avio_open)                       \
  X(3, avio_closep)

struct Api {
#define ENGINE_LIBAV_FIELD(lib, name) decltype(&::name) name = nullptr;
  ENGINE_LIBAV_FUNCTIONS(ENGINE_LIBAV_FIELD)
#undef ENGINE_LIBAV_FIELD
};

// The libraries in load order (each needs the ones before it), named by the
// major versions of the headers this build compiled against, e.g.
// "libavcodec.so.59": another major version has another binary interface.
const std::vector<std::string>& Sonames();

// Opens sonames (in the order of Sonames()) and resolves every function into
// *api. False with *error naming the library or function that is missing.
bool Resolve(const std::vector<std::string>& sonames, Api* api, std::string* error);

// The process's one copy, loaded on the first call (thread-safe) and kept
// until exit. Null when a library is missing; *error then says which.
const Api* Get(std::string* error);

}  // namespace engine::libav
