#pragma once
// FFmpeg's libraries (libavutil, libavcodec, libavformat) loaded when a video
// is first written, not when the program starts: a run that writes no video
// never maps them (they bring some 140 shared objects with them, most of a
// short run's start). The functions are those of the headers this program
// was built with, from the libraries of the same major versions.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace vorlane::render {

#define VORLANE_FFMPEG_FUNCTIONS(F)                                                                               \
  F(av_d2q) F(av_dict_set) F(av_frame_alloc) F(av_frame_free) F(av_frame_get_buffer) F(av_frame_make_writable)  \
  F(av_free) F(av_freep) F(av_log_set_level) F(av_malloc) F(av_opt_set_int) F(av_packet_alloc) F(av_packet_free) \
  F(av_packet_rescale_ts) F(avcodec_alloc_context3) F(avcodec_find_encoder) F(avcodec_find_encoder_by_name)      \
  F(avcodec_free_context) F(avcodec_open2) F(avcodec_parameters_from_context) F(avcodec_receive_packet)          \
  F(avcodec_send_frame) F(av_interleaved_write_frame) F(av_write_trailer) F(avformat_alloc_output_context2)      \
  F(avformat_free_context) F(avformat_new_stream) F(avformat_write_header) F(avio_alloc_context)                 \
  F(avio_context_free) F(avio_flush)

struct FFmpeg {
#define VORLANE_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
  VORLANE_FFMPEG_FUNCTIONS(VORLANE_FFMPEG_MEMBER)
#undef VORLANE_FFMPEG_MEMBER
};

// The libraries' functions, loaded on the first call (from any thread); null
// where a library or one of its functions is missing.
const FFmpeg* LoadFFmpeg();

}  // namespace vorlane::render
