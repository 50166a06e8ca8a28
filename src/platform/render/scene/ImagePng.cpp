/*
 * Picks an image format from the file name and writes RGBA8 pixels through stb_image_write.
 * WriteImage handles JPEG itself and hands PNG to WritePng, which can also be called directly and
 * does not look at the extension.
 */
#include "platform/render/scene/Image.h"

// Keep stb's symbols private to this file so other code may use stb too.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cctype>
#include <string>

namespace vx {

std::optional<ImageFormat> ImageFormatOf(std::string_view path) {
  const auto dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory, as in "v1.2/shot".
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  std::string ext(path.substr(dot + 1));
  // Taking unsigned char matters: tolower is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "png") return ImageFormat::Png;
  if (ext == "jpg" || ext == "jpeg") return ImageFormat::Jpeg;
  return std::nullopt;
}

bool WriteImage(const char* path, int width, int height, const uint8_t* rgba) {
  const auto format = ImageFormatOf(path);
  if (!format) return false;
  if (*format == ImageFormat::Png) return WritePng(path, width, height, rgba);
  if (width <= 0 || height <= 0 || rgba == nullptr) return false;
  constexpr int kJpegQuality = 90;
  // JPEG has no alpha, so that channel is dropped.
  return stbi_write_jpg(path, width, height, 4, rgba, kJpegQuality) != 0;
}

bool WritePng(const char* path, int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || rgba == nullptr) return false;
  // The stride assumes tightly packed rows.
  return stbi_write_png(path, width, height, 4, rgba, width * 4) != 0;
}

}  // namespace vx
