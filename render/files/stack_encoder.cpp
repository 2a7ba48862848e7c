/*
 * Writes a sequence's grey frames as one stack file and sends its bytes to a caller's sink. The
 * constructor picks the format from the file's extension and refuses one this build cannot write.
 * It then either sends an NPY header at once or, in Formats, prepares a TIFF writer over a spill
 * file or a video encoder. Add routes each frame to whichever of these exists and otherwise sends
 * the frame's levels raw. Finish ends the TIFF or the video and only then passes its bytes on.
 */
#include "stack_encoder.h"

#include <filesystem>
#include <stdexcept>

#include "failure.h"
#include "picture_encoder.h"
#include "spill_file.h"
#include "tiff_encoder.h"
#ifdef VORLANE_VIDEO
#include "video_encoder.h"
#endif

namespace vorlane::render {

std::string StackFormatRefusal(PictureFormat format) {
  if (!IsVideo(format)) return "";
#ifdef VORLANE_VIDEO
  if (!VideoLibrariesFound()) {
    return "FFmpeg's libraries (libavcodec, libavformat) of the versions this vorlane-render was built for are not "
           "installed, so it writes no video";
  }
  if (VideoFormatBuilt(format)) return "";
  return format == PictureFormat::WebM ? "this vorlane-render's FFmpeg libraries have no VP9 encoder (libvpx) for .webm"
                                       : "this vorlane-render's FFmpeg libraries have no FFV1 encoder for .mkv";
#else
  return "this vorlane-render was built without FFmpeg's libraries (libavcodec, libavformat), so it writes no video";
#endif
}

std::string NpyHeader(uint32_t frames, int32_t rows, int32_t columns) {
  std::string dict = "{'descr': '|u1', 'fortran_order': False, 'shape': (" + std::to_string(frames) + ", " +
                     std::to_string(rows) + ", " + std::to_string(columns) + "), }";
  // Magic (6), version (2), length (2), the dictionary and its line break:
  // a multiple of 64 bytes, so that the data that follows is aligned.
  const size_t unpadded = 10 + dict.size() + 1;
  // For 10 frames of 480 x 640, the dictionary is 67 characters and unpadded comes to 78, so 50
  // spaces are added and the header totals 128 bytes.
  dict.append((64 - unpadded % 64) % 64, ' ');
  dict += '\n';
  std::string header("\x93NUMPY\x01\x00", 8);
  // The padded dictionary's length, line break included, goes as two little-endian bytes: 118 and
  // 0 in the example above.
  header += char(dict.size() & 0xFF);
  header += char(dict.size() >> 8);
  return header + dict;
}

// spill is declared before tiff, so it is destroyed after it: tiff writes through a reference to
// the spill file, and closing tiff may still write there.
struct StackEncoder::Formats {
  std::unique_ptr<SpillFile> spill;  // the TIFF's pages as they come
  std::unique_ptr<TiffPages> tiff;
#ifdef VORLANE_VIDEO
  std::unique_ptr<VideoEncoder> video;
#endif
};

StackEncoder::StackEncoder(const std::string& file, int32_t width, int32_t height, uint32_t frames, double frame_rate,
                           const PngText* record, Sink sink)
    : format_(PictureFormatOf(file).value_or(PictureFormat::Bmp)),
      sink_(std::move(sink)),
      formats_(std::make_unique<Formats>()) {
  // A refused format fails before any byte reaches the sink. An unknown extension becomes Bmp,
  // which no case below takes, so it ends in the logic_error.
  if (const std::string refusal = StackFormatRefusal(format_); !refusal.empty()) throw Failure(refusal);
  switch (format_) {
    case PictureFormat::Npy: {
      const std::string header = NpyHeader(frames, height, width);
      sink_(header.data(), header.size());
      return;
    }
    case PictureFormat::Tiff: {
      std::string description, software;
      TiffRecord(record, description, software);
      // A bare file name has an empty parent path, which makes the spill file use the current
      // folder.
      formats_->spill = std::make_unique<SpillFile>(std::filesystem::path(file).parent_path().string());
      // The pixel count is worked out in 64 bits: 4000 x 4000 x 300 frames is 4.8 billion, past 32
      // bits, and this picks BigTIFF.
      formats_->tiff = std::make_unique<TiffPages>(uint64_t(width) * uint64_t(height) * frames, frames,
                                                   std::move(description), std::move(software), *formats_->spill);
      return;
    }
    case PictureFormat::Matroska:
    case PictureFormat::WebM: {
#ifdef VORLANE_VIDEO
      std::string title;
      if (record) {
        // The text of the last Source entry becomes the title; without one, the title stays empty.
        for (const auto& [keyword, text] : *record) {
          if (keyword == "Source") title = text;
        }
      }
      formats_->video = std::make_unique<VideoEncoder>(format_, width, height, frame_rate, title);
#else
      (void)frame_rate;
#endif
      return;
    }
    case PictureFormat::Bmp:
    case PictureFormat::Png: break;
  }
  throw std::logic_error("not a stack format: " + file);
}

StackEncoder::~StackEncoder() = default;

void StackEncoder::Add(const GreyPicture& frame) {
  if (formats_->tiff) {
    formats_->tiff->Add(frame);
    return;
  }
#ifdef VORLANE_VIDEO
  if (formats_->video) {
    formats_->video->Add(frame);
    return;
  }
#endif
  // NPY: the levels are the rows, top first, as numpy reads them.
  sink_(reinterpret_cast<const char*>(frame.levels.data()), frame.levels.size());
}

void StackEncoder::Finish() {
  if (formats_->tiff) {
    formats_->tiff->Finish();
    // The TIFF's bytes reach the sink only after it is closed, read back from the spill file in
    // blocks.
    formats_->spill->CopyTo(sink_);
    return;
  }
  const std::vector<uint8_t>* bytes = nullptr;
#ifdef VORLANE_VIDEO
  if (formats_->video) bytes = &formats_->video->Finish();
#endif
  // For NPY there is nothing left to send, since every byte went out as it came.
  if (bytes) sink_(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace vorlane::render
