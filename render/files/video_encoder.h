#pragma once
// Lossless videos of a sequence's frames through the system's FFmpeg
// libraries (libavcodec, libavformat), which players show: FFV1 in Matroska
// (.mkv), grey, one plane of 8 bits; or VP9 in WebM (.webm), lossless, the
// frame's levels as the luma of 4:2:0 pictures with neutral chroma. Built
// only where the libraries' headers were found (VORLANE_VIDEO); the
// libraries themselves are loaded by the first video (ffmpeg_library.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grey_picture.h"
#include "picture_format.h"

namespace vorlane::render {

// Whether FFmpeg's libraries, of the versions this program was built for,
// are installed.
bool VideoLibrariesFound();

// Whether this build writes the format: Matroska with the libraries, WebM
// when their VP9 encoder (libvpx) is there too.
bool VideoFormatBuilt(PictureFormat format);

// The video, built in memory (the container goes back to write its index
// and length) and handed over whole.
class VideoEncoder {
 public:
  // Fails (Failure) where the format is not built or the encoder refuses
  // the size; frame_rate in frames per second, above 0. title goes into
  // the container's metadata.
  VideoEncoder(PictureFormat format, int32_t width, int32_t height, double frame_rate, const std::string& title);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The next frame, of the encoder's size.
  void Add(const GreyPicture& frame);
  // Ends the video; its bytes.
  const std::vector<uint8_t>& Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorlane::render
