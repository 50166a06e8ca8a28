// Baking: each face of the stack read with stb_truetype and packed into atlas pages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include "platform/render/scene/FontImpl.h"

#include "platform/core/Log.h"
#include "platform/render/scene/InlinePictures.h"

namespace vx {

using namespace font;

// At least four hex digits, more when needed: 0x41 gives "U+0041", 0x1F600 gives "U+1F600". Even
// eight digits fit the buffer.
std::string font::CodepointName(uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

namespace {
// A run of consecutive characters: {32, 95} covers 32 to 126, since the last one is first + count
// - 1.
struct Range {
  int first, count;
};
// What a face bakes unless told: printable ASCII, Latin-1, the bullet and the cross.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2715, 1}};
}  // namespace

// Redraws all picture slots once the registry's version differs from the one last baked.
// picturesBaked_ forces the first bake, when both versions can still be 0. Only page 0's picture
// rows are written, and pagesVersion_ stays as it is, so the caller learns of the change from the
// return value.
bool Font::Refresh() {
  const uint64_t version = InlinePicturesVersion();
  if (picturesBaked_ && version == picturesVersion_) return false;
  picturesBaked_ = true;
  picturesVersion_ = version;
  const size_t W = kAtlasSize;
  std::vector<uint8_t>& atlas = pages_[0];
  for (int i = 0; i < kInlinePictureCount; ++i) {
    const InlinePicture* pic = FindInlinePicture(i);
    std::vector<uint8_t> px = pic ? pic->draw(kPicturePixels) : std::vector<uint8_t>();
    // Pads a short or absent picture with transparent pixels, so an empty slot is cleared and the
    // row copies below never read past the end.
    px.resize(static_cast<size_t>(kPicturePixels) * kPicturePixels * 4, 0);
    const Region r = PictureRegion(i);
    // Rounds to the nearest texel, as the region's corner comes back from a float fraction of the
    // atlas.
    const auto x0 = static_cast<size_t>(r.uv0.x * W + 0.5f);
    for (size_t y = 0; y < kPicturePixels; ++y)
      std::memcpy(&atlas[((kGlyphRows + 4 + y) * W + x0) * 4], &px[y * kPicturePixels * 4], kPicturePixels * 4);
  }
  return true;
}

Font::Font(const std::string& path) : Font(std::vector<FontFace>{FontFace{path, 0, {}}}) {}

Font::Font(std::vector<FontFace> faces) : impl_(std::make_unique<Impl>()) {
  const int W = kAtlasSize;
  pages_.emplace_back(static_cast<size_t>(W) * W * 4, 0);
  // Needs page 0 to exist already, and runs before any font is read so that pictures work even
  // when the face fails to load.
  Refresh();
  // A white block for solid shapes drawn with the text shader (the plates behind 3D labels).
  for (int y = kGlyphRows + 4; y < kGlyphRows + 12; ++y)
    for (int x = kWhiteX; x < kWhiteX + 8; ++x) std::memset(&pages_[0][(static_cast<size_t>(y) * W + x) * 4], 255, 4);
  // The block spans columns 200 to 207 and rows 884 to 891, so this point, (204, 888) in texels,
  // has four white texels on every side and filtering picks up nothing else.
  whiteUv_ = {(kWhiteX + 4.f) / W, (kGlyphRows + 8.f) / W};

  if (faces.empty()) faces.emplace_back();
  if (faces[0].path.empty()) faces[0].path = DefaultFontPath();
  if (faces[0].path.empty()) {
    error_ = "no TrueType font found (install fonts-dejavu-core, or point VEXA_FONT at a .ttf file)";
    return;
  }
  if (!Bake(faces[0], true)) return;
  impl_->path = faces[0].path;
  // Taken after the main face is baked and before any fallback: SetFallbacks cuts the pages back
  // to this count. It also refuses to run until valid_ is set.
  impl_->mainPages = pages_.size();
  valid_ = true;
  SetFallbacks({faces.begin() + 1, faces.end()});
}

Font::~Font() = default;

bool Font::SetFallbacks(const std::vector<FontFace>& faces) {
  if (!valid_) return false;
  pages_.resize(impl_->mainPages);
  const auto mainPages = static_cast<int>(impl_->mainPages);
  // Glyphs on the dropped pages must go too, or they would point at pages that are gone or reused.
  // Erasing keeps the rest in codepoint order.
  std::erase_if(impl_->glyphs, [mainPages](const Glyph& g) { return g.page >= mainPages; });
  // A character missing before may be in the new faces, so the record of missing ones starts
  // afresh.
  impl_->undrawable.clear();
  ++pagesVersion_;
  bool ok = true;
  // Bake stands first so that it still runs after an earlier face has failed.
  for (const FontFace& face : faces) ok = Bake(face, false) && ok;
  return ok;
}

int Font::GlyphCount() const { return static_cast<int>(impl_->glyphs.size()); }

// Packs the face's wanted characters that no face before it holds: the main face from page 0's
// glyph rows on, a fallback on fresh pages, as many as they take.
bool Font::Bake(const FontFace& face, bool main) {
  const std::string name = face.path + (face.index > 0 ? " (face " + std::to_string(face.index) + ")" : "");
  std::ifstream in(face.path, std::ios::binary);
  if (!in) {
    error_ = "cannot open font " + face.path;
    return false;
  }
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int offset = ttf.empty() || face.index < 0 ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), face.index);
  stbtt_fontinfo info;
  if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
    error_ = "not a TrueType or OpenType font: " + name;
    return false;
  }
  std::vector<uint32_t> wanted = face.codepoints.empty() ? Codepoints() : face.codepoints;
  if (face.everyGlyph) {
    wanted.clear();
    for (uint32_t cp = 0x20; cp <= 0xFFFF; ++cp)
      if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0) wanted.push_back(cp);
  }
  std::vector<int> todo;
  std::string lacking;
  int lackingCount = 0;
  for (const uint32_t cp : wanted) {
    if (Find(cp) != nullptr || std::find(todo.begin(), todo.end(), static_cast<int>(cp)) != todo.end()) continue;
    if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0) {
      todo.push_back(static_cast<int>(cp));
    } else if (++lackingCount <= 8) {
      lacking += " " + CodepointName(cp);
    }
  }
  if (lackingCount > 0)
    LogWarning("font: " + name + " has no glyph for " + std::to_string(lackingCount) +
               " of the characters the game draws:" + lacking + (lackingCount > 8 ? " ..." : ""));
  if (main) {
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    // Kept in pixels at the bake size; Ascent and Descent scale by size / 64, so an ascent of 48
    // becomes 12 for text of size 16.
    ascent_ = static_cast<float>(asc) * scale;
    descent_ = static_cast<float>(desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;
  }
  const int W = kAtlasSize;
  bool onPageZero = main;
  // Each pass packs what fits on one page and carries the rest to the next. The main face starts
  // in the top 880 rows of page 0, then takes full pages like a fallback.
  while (!todo.empty()) {
    const int rows = onPageZero ? kGlyphRows : W;
    std::vector<uint8_t> alpha(static_cast<size_t>(W) * rows, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), W, rows, W, kGlyphGap, nullptr)) {
      error_ = "font atlas packing failed";
      return false;
    }
    std::vector<stbtt_packedchar> chars(todo.size());
    std::vector<stbrp_rect> rects(todo.size());
    stbtt_pack_range range{};
    range.font_size = kBakePixels;
    range.array_of_unicode_codepoints = todo.data();
    range.num_chars = static_cast<int>(todo.size());
    range.chardata_for_range = chars.data();
    const int n = stbtt_PackFontRangesGatherRects(&pack, &info, &range, 1, rects.data());
    stbtt_PackFontRangesPackRects(&pack, rects.data(), n);
    stbtt_PackFontRangesRenderIntoRects(&pack, &info, &range, 1, rects.data());
    stbtt_PackEnd(&pack);
    const int page = onPageZero ? 0 : PageCount();
    if (!onPageZero) pages_.emplace_back(static_cast<size_t>(W) * W * 4, 0);
    // Taken after the page is added, as growing pages_ may move its elements.
    std::vector<uint8_t>& atlas = pages_[static_cast<size_t>(page)];
    // Covers only the rows packed in this pass, so on page 0 the pictures and the white block
    // below them are left alone.
    for (size_t i = 0; i < alpha.size(); ++i) {
      uint8_t* o = &atlas[i * 4];
      o[0] = o[1] = o[2] = 255;
      o[3] = alpha[i];
    }
    std::vector<int> left;
    for (size_t k = 0; k < todo.size(); ++k) {
      if (rects[k].was_packed) impl_->glyphs.push_back({static_cast<uint32_t>(todo[k]), page, chars[k]});
      else left.push_back(todo[k]);
    }
    // A pass that placed nothing would repeat forever, so it ends the bake here.
    if (left.size() == todo.size()) {
      error_ = "a glyph of " + name + " is larger than an atlas page";
      return false;
    }
    todo = std::move(left);
    onPageZero = false;
    ++pagesVersion_;
  }
  // New glyphs were appended in packing order; the list has to be sorted by codepoint again before
  // the next look-up.
  std::sort(impl_->glyphs.begin(), impl_->glyphs.end(),
            [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
  return true;
}

// Yields 193 characters, 95 + 96 + 1 + 1, ascending because kRanges is.
std::vector<uint32_t> Font::Codepoints() {
  std::vector<uint32_t> out;
  for (const Range& r : kRanges)
    for (int k = 0; k < r.count; ++k) out.push_back(static_cast<uint32_t>(r.first + k));
  return out;
}

}  // namespace vx
