#pragma once
// An RGBA8 picture for UI images. The renderer uploads it once per `version`.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vx {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel
  uint32_t version = 0;       // bump after editing pixels
};

enum class ImageFormat { Png, Jpeg };

// The format a file name asks for by its extension (.png, .jpg, .jpeg, any case); nullopt for
// any other, so a picture is never written under a name that says otherwise.
std::optional<ImageFormat> ImageFormatOf(std::string_view path);

// Writes RGBA8 rows (top row first) in the format the name's extension asks for. Returns false
// for another extension or if the file could not be written.
bool WriteImage(const char* path, int width, int height, const uint8_t* rgba);
bool WritePng(const char* path, int width, int height, const uint8_t* rgba);

}  // namespace vx
