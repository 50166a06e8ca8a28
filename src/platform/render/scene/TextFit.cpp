#include "platform/render/scene/TextFit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vx {

namespace {

// Half a unit of slack: a text that fits exactly must not wrap on a rounding error.
constexpr float kSlack = 0.5f;

uint32_t Decode(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  uint32_t cp = len == 1 ? c : c & (0xFFu >> (len + 1));
  for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
  i += static_cast<std::size_t>(len);
  return cp;
}

// Scripts written without spaces, where a line may break between any two characters.
bool BreaksAnywhere(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Closing marks and small kana never start a line; opening marks never end one.
bool NeverStartsLine(uint32_t cp) {
  static constexpr std::u32string_view kMarks = U"、。，．！？：；」』）〉》】ーゃゅょっァィゥェォャュョッ々!?),.:;";
  return kMarks.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}
bool NeverEndsLine(uint32_t cp) {
  static constexpr std::u32string_view kMarks = U"「『（〈《【(";
  return kMarks.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

struct Piece {
  std::string text;
  bool spaceBefore = false;
};

// A paragraph cut where a line may break; tags stay inside the piece they are in.
std::vector<Piece> Pieces(std::string_view p) {
  std::vector<Piece> out;
  bool space = false, open = false;  // a space seen; the piece may not end here
  uint32_t last = 0;
  for (std::size_t i = 0; i < p.size();) {
    if (p[i] == '<') {
      const std::size_t close = p.find('>', i);
      if (close != std::string_view::npos) {
        if (out.empty() || space) out.push_back({"", space && !out.empty()});
        space = false;
        out.back().text.append(p.substr(i, close + 1 - i));
        i = close + 1;
        continue;
      }
    }
    const std::size_t start = i;
    const uint32_t cp = Decode(p, i);
    if (cp == ' ') {
      space = true;
      continue;
    }
    // French sets a space before "!" and "?": the mark stays with its word.
    const bool glued = space && !out.empty() && NeverStartsLine(cp);
    if (glued) out.back().text += ' ';
    const bool cut = out.empty() || (space && !glued) ||
                     (!space && (BreaksAnywhere(cp) || BreaksAnywhere(last)) && !NeverStartsLine(cp) && !open);
    if (cut) out.push_back({"", space && !glued && !out.empty()});
    out.back().text.append(p.substr(start, i - start));
    space = false;
    open = NeverEndsLine(cp);
    last = cp;
  }
  return out;
}

bool Fits(const Font& font, std::string_view text, float size, glm::vec2 box) {
  return LayoutFits(font.Layout(text, size, glm::vec4(1.f)), box);
}

}  // namespace

bool LayoutFits(const TextLayout& l, glm::vec2 box) {
  if (l.max.x - l.min.x > box.x + kSlack) return false;
  return l.lines <= 1 || l.max.y - l.min.y <= box.y + kSlack;
}

std::string WrapText(const Font& font, std::string_view text, float size, float width) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (start > 0) out += '\n';
    std::string line;
    for (const Piece& piece : Pieces(text.substr(start, end - start))) {
      const std::string longer = line.empty() ? piece.text : line + (piece.spaceBefore ? " " : "") + piece.text;
      if (line.empty() || font.Measure(longer, size).x <= width + kSlack) {
        line = longer;
        continue;
      }
      out += line + '\n';
      line = piece.text;
    }
    out += line;
    start = end + 1;
  }
  return out;
}

FittedText FitText(const Font& font, std::string_view text, float size, glm::vec2 box, float minSize, bool wrap) {
  FittedText out{std::string(text), size};
  if (text.empty() || Fits(font, text, size, box)) return out;
  const float floor = std::min(size, minSize);
  if (!wrap) {
    // Everything in a layout scales with the size, so one measure gives the size that fits.
    const TextLayout l = font.Layout(text, size, glm::vec4(1.f));
    float k = box.x / std::max(1e-3f, l.max.x - l.min.x);
    if (l.lines > 1) k = std::min(k, box.y / std::max(1e-3f, l.max.y - l.min.y));
    out.size = std::clamp(size * k * 0.999f, floor, size);
    return out;
  }
  // Wrapped, from the full size down in small steps: the first size whose lines fit.
  for (float s = size;; s = std::max(floor, s * 0.96f)) {
    out.text = WrapText(font, text, s, box.x);
    out.size = s;
    if (Fits(font, out.text, s, box) || s <= floor) return out;
  }
}

}  // namespace vx
