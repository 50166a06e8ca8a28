#include "platform/render/scene/Image.h"

// Keep stb's symbols private to this file so other code may use stb too.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace vx {

bool WritePng(const char* path, int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || rgba == nullptr) return false;
  return stbi_write_png(path, width, height, 4, rgba, width * 4) != 0;
}

}  // namespace vx
