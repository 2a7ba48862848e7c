#include "ffmpeg_library.h"

#include <dlfcn.h>

#include <string>

namespace vorlane::render {

namespace {

// The library file of a major version: libavcodec.so.59.
std::string LibraryFile(const char* name, int major) { return std::string(name) + ".so." + std::to_string(major); }

// Loaded once and kept for the life of the process: the encoders' code must
// stay mapped while any video is being written.
const FFmpeg* Load() {
  static FFmpeg ffmpeg;
  const struct {
    const char* name;
    int major;
  } libraries[] = {{"libavutil", LIBAVUTIL_VERSION_MAJOR},
                   {"libavcodec", LIBAVCODEC_VERSION_MAJOR},
                   {"libavformat", LIBAVFORMAT_VERSION_MAJOR}};
  void* handles[3] = {};
  for (int k = 0; k < 3; ++k) {
    handles[k] = ::dlopen(LibraryFile(libraries[k].name, libraries[k].major).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handles[k] == nullptr) return nullptr;
  }
  const auto find = [&](const char* symbol) -> void* {
    for (void* handle : handles) {
      if (void* address = ::dlsym(handle, symbol)) return address;
    }
    return nullptr;
  };
  bool complete = true;
#define VORLANE_FFMPEG_FIND(name)                                           \
  ffmpeg.name = reinterpret_cast<decltype(&::name)>(find(#name));           \
  complete = complete && ffmpeg.name != nullptr;
  VORLANE_FFMPEG_FUNCTIONS(VORLANE_FFMPEG_FIND)
#undef VORLANE_FFMPEG_FIND
  return complete ? &ffmpeg : nullptr;
}

}  // namespace

const FFmpeg* LoadFFmpeg() {
  static const FFmpeg* const loaded = Load();
  return loaded;
}

}  // namespace vorlane::render
