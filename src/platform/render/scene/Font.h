#pragma once
// CPU side of text: bakes a stack of faces into RGBA atlas pages (white glyphs with coverage in
// alpha; page 0 also holds the registered inline pictures and a white block for solid shapes) and
// lays out rich text. For drawing, each page can also carry its glyphs' outlines (PageWithOutlines). The first face sets the metrics; each face after it adds the characters the
// faces before it lack, on pages of its own, so a script's glyphs can come and go with its text.
// Pure data so UI code can measure text without a GL context.
#include <cstdint>
#include <memory>
#include <optional>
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

// One face of a font stack: a TrueType or OpenType (CFF) file, the face's number inside a
// collection, and the characters to bake from it (empty: Font::Codepoints(); with everyGlyph,
// every character of the Basic Multilingual Plane the face maps, for a face already cut down to
// what it must draw).
struct FontFace {
  std::string path;
  int index = 0;
  std::vector<uint32_t> codepoints;
  bool everyGlyph = false;
};

// The system's best match for a fontconfig pattern such as "Noto Sans CJK JP:bold", as a face
// with no characters yet; nothing when no installed face of that family is there (or the build
// has no fontconfig).
std::optional<FontFace> FindFontFace(const std::string& pattern);

struct GlyphQuad {
  glm::vec2 p0, p1;    // bottom-left and top-right, y up, in pixels at the requested size
  glm::vec2 uv0, uv1;  // atlas coordinates matching p0 and p1 (v = 0 is the atlas' top row)
  glm::vec4 color;     // the text colour, or white with its alpha for a picture in its own colours
  int page = 0;        // the atlas page the uvs are on
  int picture = -1;    // the inline picture drawn, or -1 for a glyph
};

// Outlines ring the letters with eight copies of their coverage, this fraction of the line height
// out in these directions; screen texts set theirs lower, by this share of its width, like a
// shadow. The rings are summed ahead of time into each page's red (labels in the world) and green
// (screen texts) channels, so one quad per glyph draws a whole ring.
struct OutlineRing {
  float width;
  float drop;
};
inline constexpr OutlineRing kLabelOutline{0.07f, 0.f};
inline constexpr OutlineRing kScreenOutline{0.045f, 0.6f};
inline constexpr float kOutlineDirections[8][2] = {{1.f, 0.f},  {-1.f, 0.f}, {0.f, 1.f},  {0.f, -1.f},
                                                   {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};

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
  // How far, in atlas texels, a glyph's outline reaches beyond its quad: an outline's quad is
  // its glyph's grown by this much.
  static constexpr int kOutlineReach = 5;

  // An empty path means DefaultFontPath(). A font that fails to load still lays out sprites.
  explicit Font(const std::string& path = {});
  // A stack: faces[0] is the main face (an empty path: DefaultFontPath()), the rest fallbacks.
  explicit Font(std::vector<FontFace> faces);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Every character the atlas holds, in order: what a font for the game must cover. Text with
  // any other character is drawn with '?' (and warned about once per character).
  static std::vector<uint32_t> Codepoints();

  bool Valid() const { return valid_; }
  const std::string& Error() const { return error_; }
  // Atlas pages, each kAtlasSize squared, top row first. Page 0 holds the pictures.
  const std::vector<uint8_t>& AtlasRgba() const { return pages_[0]; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  const std::vector<uint8_t>& PageRgba(int page) const { return pages_[static_cast<size_t>(page)]; }
  // The page as the renderer draws it: the glyphs' colour channels hold their outlines instead of
  // white, red the world labels' ring, green the screen texts' (see OutlineRing), as the share of
  // the eight copies that cover a texel. Pictures and the white block keep their colours.
  std::vector<uint8_t> PageWithOutlines(int page) const;
  // Raised whenever pages are added or dropped, so a renderer knows to upload them again.
  uint64_t PagesVersion() const { return pagesVersion_; }
  // Replaces the fallback faces (and their pages) with these; the main face stays. False with
  // Error() set when one cannot be read; the others are baked all the same.
  bool SetFallbacks(const std::vector<FontFace>& faces);
  // Whether `codepoint` has a glyph in the atlas.
  bool Holds(uint32_t codepoint) const { return Find(codepoint) != nullptr; }
  int GlyphCount() const;
  // The centre of a solid white block, for plain shapes drawn with the text.
  glm::vec2 WhiteUv() const { return whiteUv_; }
  // Where inline picture `index` lies in the atlas: bottom-left and top-right corners.
  struct Region {
    glm::vec2 uv0{0.f}, uv1{0.f};
  };
  static Region PictureRegion(int index);
  // Bakes the inline pictures registered since the last bake; true when the atlas changed.
  bool Refresh();

  // Rich text: "<sprite=N>" draws inline picture N (nothing when none is registered),
  // "<color=#rrggbb[aa]>…</color>" recolours, "\n" breaks. `size` is the line height in pixels.
  TextLayout Layout(std::string_view text, float size, const glm::vec4& color,
                    TextAlign align = TextAlign::Left, float lineSpacing = 1.f) const;
  glm::vec2 Measure(std::string_view text, float size) const;
  // Where a laid-out text's first baseline starts when it is set in the box at `corner` (bottom-left,
  // y up) of `extent`, aligned as the screens draw it: capitals centred in the box when Middle.
  glm::vec2 Origin(const TextLayout& layout, float size, TextAlign align, TextVAlign valign, glm::vec2 corner,
                   glm::vec2 extent) const;
  float Ascent(float size) const { return ascent_ * size / kBakePixels; }
  float Descent(float size) const { return descent_ * size / kBakePixels; }  // negative

 private:
  struct Glyph;
  struct Impl;
  const Glyph* Find(uint32_t codepoint) const;

  bool Bake(const FontFace& face, bool main);

  std::unique_ptr<Impl> impl_;
  std::vector<std::vector<uint8_t>> pages_;
  uint64_t pagesVersion_ = 0;
  uint64_t picturesVersion_ = 0;
  bool picturesBaked_ = false;
  glm::vec2 whiteUv_{0.f};
  float ascent_ = 48.f, descent_ = -16.f, lineGap_ = 0.f;
  bool valid_ = false;
  std::string error_;
};

}  // namespace vx
