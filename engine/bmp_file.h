#pragma once
// The Windows BMP file the save command writes: 14-byte file header, 40-byte
// information header, 32 bits per pixel, no compression, rows bottom-up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

inline constexpr uint32_t kBmpHeaderSize = 14 + 40;

std::array<uint8_t, kBmpHeaderSize> BmpHeader(int32_t width, int32_t height);

// The pixels (0xFFRRGGBB) of one row as the file holds them: blue, green,
// red, 0 for each, 4 * n bytes.
void PackBmpPixels(const uint32_t* pixels, size_t n, uint8_t* bytes);

// The whole file of the picture (pixels 0xFFRRGGBB, top row first) in one
// buffer, for a writer that sends it out in one write. The buffer's memory is
// reused when it is large enough.
void EncodeBmp(int32_t width, int32_t height, const uint32_t* pixels, std::vector<uint8_t>& bytes);

// Writes the picture (pixels 0xFFRRGGBB, top row first) safely under the name;
// see SafeFileWriter for the failures.
void WriteBmpFile(const std::string& file_name, int32_t width, int32_t height, const uint32_t* pixels);

}  // namespace vorlane
