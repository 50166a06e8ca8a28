#pragma once
// CPU side of text: bakes one TrueType face into an RGBA atlas (white glyphs with coverage in
// alpha, plus the coloured gem icon and a white block for solid shapes) and lays out rich text.
// Pure data so UI code can measure text without a GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/scene/RenderMath.h"

namespace vx {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

// The UI face's file: VEXA_FONT when set, else fontconfig's best TrueType match for DejaVu Sans
// Bold. Empty when the system has no usable font.
std::string DefaultFontPath();

struct GlyphQuad {
  glm::vec2 p0, p1;    // bottom-left and top-right, y up, in pixels at the requested size
  glm::vec2 uv0, uv1;  // atlas coordinates matching p0 and p1 (v = 0 is the atlas' top row)
  glm::vec4 color;     // white-tinted for the gem, the text colour for glyphs
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  // Block bounds with the first line's baseline at y = 0 (y up); x follows the alignment:
  // Left starts at 0, Center is centred on 0, Right ends at 0.
  glm::vec2 min{0.f}, max{0.f};
  int lines = 0;
};

class Font {
 public:
  static constexpr int kAtlasSize = 1024;
  static constexpr float kBakePixels = 64.f;

  // An empty path means DefaultFontPath(). A font that fails to load still lays out sprites.
  explicit Font(const std::string& path = {});
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Every character the atlas holds, in order: what a font for the game must cover. Text with
  // any other character is drawn with '?' (and warned about once per character).
  static std::vector<uint32_t> Codepoints();

  bool Valid() const { return valid_; }
  const std::string& Error() const { return error_; }
  const std::vector<uint8_t>& AtlasRgba() const { return atlas_; }  // kAtlasSize squared, top row first
  // Gem icon corners in the atlas: bottom-left and top-right.
  // The centre of a solid white block, for plain shapes drawn with the text.
  glm::vec2 WhiteUv() const { return whiteUv_; }
  glm::vec2 GemUv0() const { return gemUv0_; }
  glm::vec2 GemUv1() const { return gemUv1_; }

  // Rich text: "<sprite=0>" draws the gem, "<color=#rrggbb[aa]>…</color>" recolours, "\n" breaks.
  // `size` is the line height in pixels.
  TextLayout Layout(std::string_view text, float size, const glm::vec4& color,
                    TextAlign align = TextAlign::Left, float lineSpacing = 1.f) const;
  glm::vec2 Measure(std::string_view text, float size) const;
  float Ascent(float size) const { return ascent_ * size / kBakePixels; }
  float Descent(float size) const { return descent_ * size / kBakePixels; }  // negative

 private:
  struct Glyph;
  struct Impl;
  const Glyph* Find(uint32_t codepoint) const;

  std::unique_ptr<Impl> impl_;
  std::vector<uint8_t> atlas_;
  glm::vec2 gemUv0_{0.f}, gemUv1_{0.f};
  glm::vec2 whiteUv_{0.f};
  float ascent_ = 48.f, descent_ = -16.f, lineGap_ = 0.f;
  bool valid_ = false;
  std::string error_;
};

// The gem icon drawn into an RGBA buffer of size x size (top row first); also used for UI images.
std::vector<uint8_t> RasteriseGem(int size);

}  // namespace vx
