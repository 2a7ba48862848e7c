/*
 * Encodes grey frames into a Matroska or WebM video in memory through the FFmpeg functions reached
 * by Av. The constructor sets up, in order, the container writing through State's own Write and
 * Seek callbacks into State::bytes, the encoder, a stream carrying the encoder's parameters, the
 * container's header, and one reusable frame. Add copies each picture into that frame, numbers it,
 * sends it, and drains finished packets into the container. Finish flushes the encoder, writes the
 * trailer, and returns the bytes, which live as long as the encoder. State's destructor frees
 * whatever was made, also when the constructor throws part-way.
 */
#include "video_encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "failure.h"
#include "ffmpeg_library.h"

namespace vorlane::render {

namespace {

// The libraries, loaded by the first video; a video is only begun where they
// were found (EncoderOf).
const FFmpeg& Av() { return *LoadFFmpeg(); }

const AVCodec* EncoderOf(PictureFormat format) {
  // Without the libraries no format is built, and Av is never called.
  if (LoadFFmpeg() == nullptr) return nullptr;
  if (format == PictureFormat::Matroska) return Av().avcodec_find_encoder(AV_CODEC_ID_FFV1);
  if (format == PictureFormat::WebM) return Av().avcodec_find_encoder_by_name("libvpx-vp9");
  return nullptr;
}

// What the container hands its writer: const from libavformat 61 on.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteData = const uint8_t*;
#else
using WriteData = uint8_t*;
#endif

Failure VideoFailure(const std::string& what) { return Failure("the video could not be written: " + what); }

}  // namespace

bool VideoLibrariesFound() { return LoadFFmpeg() != nullptr; }

bool VideoFormatBuilt(PictureFormat format) { return EncoderOf(format) != nullptr; }

// The container writes through a context of our own into bytes, seeking
// back as it needs.
struct VideoEncoder::State {
  std::vector<uint8_t> bytes;
  uint64_t pos = 0;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVIOContext* io = nullptr;
  bool grey = true;  // one plane; else 4:2:0 with neutral chroma
  int64_t next_pts = 0;
  bool header_written = false;

  // pos can lie before the end after a seek back, so a write may overwrite earlier bytes, grow the
  // vector, or both.
  static int Write(void* opaque, WriteData data, int size) {
    auto* s = static_cast<State*>(opaque);
    try {
      // A failed resize becomes an FFmpeg error code, since an exception must not pass through the
      // library.
      if (s->pos + uint64_t(size) > s->bytes.size()) s->bytes.resize(s->pos + uint64_t(size));
    } catch (const std::bad_alloc&) {
      return AVERROR(ENOMEM);
    }
    std::memcpy(s->bytes.data() + s->pos, data, size_t(size));
    s->pos += uint64_t(size);
    return size;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<State*>(opaque);
    // The force bit is masked off, so a forced seek is handled like a plain one.
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: s->pos = uint64_t(offset); break;
      case SEEK_CUR: s->pos = uint64_t(int64_t(s->pos) + offset); break;
      case SEEK_END: s->pos = uint64_t(int64_t(s->bytes.size()) + offset); break;
      // A query for the size, which leaves pos where it is.
      case AVSEEK_SIZE: return int64_t(s->bytes.size());
      default: return -1;
    }
    return int64_t(s->pos);
  }

  // Hands the encoder's packets to the container.
  void Drain() {
    while (true) {
      const int got = Av().avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder needs more frames, and EOF means it has given everything after
      // Finish; both end the drain normally.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) throw VideoFailure("the encoder failed");
      // Packet times are counted in the encoder's time base and must be converted to the stream's,
      // which the container may change when writing its header.
      Av().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (Av().av_interleaved_write_frame(format, packet) < 0) throw VideoFailure("the container refused a frame");
    }
  }

  ~State() {
    // Every field is still null or empty without the libraries, since the constructor throws
    // before making anything.
    if (LoadFFmpeg() == nullptr) return;  // nothing was made
    Av().av_packet_free(&packet);
    Av().av_frame_free(&frame);
    Av().avcodec_free_context(&codec);
    if (format != nullptr) Av().avformat_free_context(format);
    if (io != nullptr) {
      // Frees the context's current buffer rather than the one first allocated, since the context
      // may have replaced it.
      Av().av_freep(&io->buffer);
      Av().avio_context_free(&io);
    }
  }
};

VideoEncoder::VideoEncoder(PictureFormat format, int32_t width, int32_t height, double frame_rate,
                           const std::string& title)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  const AVCodec* codec = EncoderOf(format);
  if (codec == nullptr) throw VideoFailure("this build has no encoder for the format");
  Av().av_log_set_level(AV_LOG_QUIET);
  const char* container = format == PictureFormat::WebM ? "webm" : "matroska";
  // The container is chosen by name, with no file name, since the bytes go to State.
  if (Av().avformat_alloc_output_context2(&s.format, nullptr, container, nullptr) < 0 || s.format == nullptr) {
    throw VideoFailure("no container");
  }
  constexpr int kBuffer = 1 << 16;
  auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kBuffer));
  if (buffer == nullptr) throw Failure(msg::kOutOfResources);
  // The write flag of 1 with both callbacks lets the container write and then go back to fill in
  // its index and length.
  s.io = Av().avio_alloc_context(buffer, kBuffer, 1, &s, nullptr, &State::Write, &State::Seek);
  if (s.io == nullptr) {
    Av().av_free(buffer);
    throw Failure(msg::kOutOfResources);
  }
  // Marks the output as seekable, so that the container goes back to write its index and length
  // instead of leaving them out.
  s.io->seekable = AVIO_SEEKABLE_NORMAL;
  s.format->pb = s.io;
  // Tells libavformat the I/O context is the caller's, so that freeing the format context leaves
  // io to State's destructor.
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (!title.empty()) Av().av_dict_set(&s.format->metadata, "title", title.c_str(), 0);

  s.codec = Av().avcodec_alloc_context3(codec);
  if (s.codec == nullptr) throw Failure(msg::kOutOfResources);
  // Matroska frames go out grey in one plane; WebM ones go out as 4:2:0.
  s.grey = format == PictureFormat::Matroska;
  s.codec->width = width;
  s.codec->height = height;
  s.codec->pix_fmt = s.grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_YUV420P;
  // Frame rates as exact fractions where they have one (59.94 is 2997/50).
  const AVRational rate = Av().av_d2q(frame_rate, 1000000);
  s.codec->framerate = rate;
  // One tick per frame: at 25 frames a second the time base is 1/25, and pts counts frames.
  s.codec->time_base = av_inv_q(rate);
  s.codec->gop_size = 1;  // FFV1: every frame a key frame, so that any frame can be reached at once
  // Set before the encoder is opened, for containers that want the codec's headers out of band.
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (!s.grey) {
    Av().av_opt_set_int(s.codec->priv_data, "lossless", 1, 0);
    Av().av_opt_set_int(s.codec->priv_data, "row-mt", 1, 0);
    // VP9 keeps a key frame every 250 frames, while FFV1 keeps the 1 set above.
    s.codec->gop_size = 250;
  } else {
    Av().av_opt_set_int(s.codec->priv_data, "level", 3, 0);
    Av().av_opt_set_int(s.codec->priv_data, "slicecrc", 1, 0);
  }
  // Opening fills in the codec's parameters, which the stream copies below, so it must come first.
  if (Av().avcodec_open2(s.codec, codec, nullptr) < 0) {
    throw VideoFailure("the encoder refuses a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels");
  }
  s.stream = Av().avformat_new_stream(s.format, nullptr);
  if (s.stream == nullptr) throw Failure(msg::kOutOfResources);
  s.stream->time_base = s.codec->time_base;
  s.stream->avg_frame_rate = rate;
  if (Av().avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0) throw VideoFailure("the stream's parameters");
  // The header needs the stream and its parameters, so it is written only after both exist.
  if (Av().avformat_write_header(s.format, nullptr) < 0) throw VideoFailure("the container's header");
  s.header_written = true;
  s.frame = Av().av_frame_alloc();
  s.packet = Av().av_packet_alloc();
  if (s.frame == nullptr || s.packet == nullptr) throw Failure(msg::kOutOfResources);
  // The buffers are sized from the format, width and height set just before.
  s.frame->format = s.codec->pix_fmt;
  s.frame->width = width;
  s.frame->height = height;
  if (Av().av_frame_get_buffer(s.frame, 0) < 0) throw Failure(msg::kOutOfResources);
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::Add(const GreyPicture& picture) {
  State& s = *state_;
  if (picture.width != s.codec->width || picture.height != s.codec->height) {
    throw std::logic_error("a frame of another size than the video's");
  }
  // The encoder may still hold the last frame's buffer.
  if (Av().av_frame_make_writable(s.frame) < 0) throw Failure(msg::kOutOfResources);
  const size_t width = size_t(picture.width);
  // Rows are copied one at a time, because the frame's linesize may be wider than the picture.
  for (int32_t y = 0; y < picture.height; ++y) {
    std::memcpy(s.frame->data[0] + size_t(y) * size_t(s.frame->linesize[0]), picture.levels.data() + size_t(y) * width,
                width);
  }
  if (!s.grey) {
    for (int plane = 1; plane <= 2; ++plane) {
      // Chroma planes are half size, rounded up: a 641 x 481 picture gets 321 x 241 bytes in each,
      // all set to 128.
      const int rows = (picture.height + 1) / 2;
      for (int y = 0; y < rows; ++y) {
        std::memset(s.frame->data[plane] + size_t(y) * size_t(s.frame->linesize[plane]), 128,
                    size_t((picture.width + 1) / 2));
      }
    }
  }
  // pts counts frames from 0, one tick of the time base each.
  s.frame->pts = s.next_pts++;
  if (Av().avcodec_send_frame(s.codec, s.frame) < 0) throw VideoFailure("the encoder refused a frame");
  s.Drain();
}

const std::vector<uint8_t>& VideoEncoder::Finish() {
  State& s = *state_;
  // A null frame starts the encoder's flush, and the drain that follows runs until it reports EOF.
  if (Av().avcodec_send_frame(s.codec, nullptr) < 0) throw VideoFailure("the encoder could not end");
  s.Drain();
  if (Av().av_write_trailer(s.format) < 0) throw VideoFailure("the container could not end");
  // Pushes the bytes still buffered in the I/O context through Write, so that bytes is complete
  // before it is returned.
  Av().avio_flush(s.io);
  return s.bytes;
}

}  // namespace vorlane::render
