#pragma once
// An RGBA8 picture for UI images. The renderer uploads it once per `version`.
#include <cstdint>
#include <vector>

namespace vx {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel
  uint32_t version = 0;       // bump after editing pixels
};

// Writes RGBA8 rows (top row first) as PNG. Returns false if the file could not be written.
bool WritePng(const char* path, int width, int height, const uint8_t* rgba);

}  // namespace vx
