#pragma once
// The file of a sequence's frames as one stack, in the format its name's
// extension chooses:
//  - .npy: numpy's format (version 1.0), uint8, frames x rows x columns,
//    written frame by frame as the frames come;
//  - .tif, .tiff: a multi-page TIFF, a page of 8 bits a frame (tiff_encoder.h),
//    its pages kept in a spill file beside it (spill_file.h) until it ends;
//  - .mkv, .webm: a lossless video (video_encoder.h), where built.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grey_picture.h"
#include "picture_format.h"
#include "png_encoder.h"

namespace vorlane::render {

// Whether this build writes stacks of the format (the videos need FFmpeg's
// libraries); a message saying why not, when not, else empty.
std::string StackFormatRefusal(PictureFormat format);

// The NPY file's header for a uint8 array of frames x rows x columns: the
// magic, version 1.0, the header's length and its dictionary, padded with
// spaces to a multiple of 64 bytes and ended by a line break.
std::string NpyHeader(uint32_t frames, int32_t rows, int32_t columns);

class StackEncoder {
 public:
  using Sink = std::function<void(const char* data, size_t size)>;

  // A stack of frames frames of width x height in the format of file, its
  // bytes to sink: an NPY file's as each frame comes, the others' once
  // Finish ends them (their formats go back to link what they hold; a
  // TIFF's pages wait on disk in file's folder, a video in memory).
  // frame_rate goes into a video; the record, where the format has room
  // (TIFF tags, the video's title).
  StackEncoder(const std::string& file, int32_t width, int32_t height, uint32_t frames, double frame_rate,
               const PngText* record, Sink sink);
  ~StackEncoder();
  StackEncoder(const StackEncoder&) = delete;
  StackEncoder& operator=(const StackEncoder&) = delete;

  // The next frame. Fails as the format's encoder does.
  void Add(const GreyPicture& frame);
  void Finish();

 private:
  struct Formats;
  PictureFormat format_;
  Sink sink_;
  std::unique_ptr<Formats> formats_;
};

}  // namespace vorlane::render
