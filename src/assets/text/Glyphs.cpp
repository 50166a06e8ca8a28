/*
 * Gathers the characters each font face must hold from the string tables and joins them to the
 * face that draws them. ScriptOfLanguage picks the script, a TableSource supplies its languages'
 * tables, ScriptCodepoints merges their characters and a FaceLocator finds the face. FontStack
 * puts the main face first and adds what FallbackFaces returns, at most one more. A missing table
 * is passed over; an unreadable one voids the script's whole set, which the font functions log
 * before carrying on.
 */
#include "assets/text/Glyphs.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "assets/strings/Languages.h"
#include "platform/core/Log.h"

namespace vexa::assets {

namespace {

// A table of ours is a few kilobytes; anything far bigger is not one.
constexpr std::size_t kMaxTableBytes = 1 << 20;

void AddCodepoints(std::string_view s, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The UTF-8 lead byte tells how many bytes follow it. For C3 A9 extra is 1, cp starts as C3 &
    // 3F = 03, and the next byte makes it 03 << 6 | 29 = E9, the letter é.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = c & (0x7F >> extra);
    size_t k = 1;
    // A sequence cut off by the end of the string stops here instead of reading past it. k ends as
    // the number of bytes used, at least 1, so the outer loop always advances.
    for (; k <= static_cast<size_t>(extra) && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += k;
    if (cp >= 0x20 || cp == '\n') out.push_back(cp);
  }
}

void Walk(const nlohmann::json& j, std::vector<uint32_t>& out) {
  if (j.is_string()) {
    AddCodepoints(j.get_ref<const std::string&>(), out);
  } else if (j.is_object() || j.is_array()) {
    // Iterating over an object yields its values, so the keys' characters are not collected.
    for (const auto& item : j) Walk(item, out);
  }
}

// What the screens draw that no table holds, all from the Latin face: numbers and signs (the
// gates' division sign), the bullet and the cross.
std::vector<uint32_t> DrawnOutsideTables() {
  std::vector<uint32_t> out;
  for (uint32_t cp = 0x20; cp < 0x7F; ++cp) out.push_back(cp);
  out.insert(out.end(), {0x00F7, 0x2022, 0x2715});
  return out;
}

void SortUnique(std::vector<uint32_t>& v) {
  // unique drops only neighbouring repeats, so the sort has to come first.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  std::erase(v, static_cast<uint32_t>('\n'));  // a line break, not a glyph
}

constexpr std::string_view kLatin[] = {"en", "es", "pt-BR", "fr", "de", "it", "ru", "tr", "id"};
constexpr std::string_view kJapanese[] = {"ja"}, kKorean[] = {"ko"}, kChinese[] = {"zh-Hans"};
// Noto Sans CJK Bold's collection: JP 0, KR 1, SC 2; bold to match the Latin face.
constexpr GlyphScript kScripts[] = {
    {"latin", "", 0, kLatin},
    {"ja", "Noto Sans CJK JP:bold", 0, kJapanese},
    {"ko", "Noto Sans CJK KR:bold", 1, kKorean},
    {"zh-Hans", "Noto Sans CJK SC:bold", 2, kChinese},
};

}  // namespace

std::span<const GlyphScript> GlyphScripts() { return kScripts; }

const GlyphScript& ScriptOfLanguage(std::string_view language) {
  for (const GlyphScript& s : GlyphScripts())
    if (std::find(s.languages.begin(), s.languages.end(), language) != s.languages.end()) return s;
  // A new language must be added to one of the lists above, or it falls through to the Latin
  // script here.
  return GlyphScripts().front();
}

std::vector<uint32_t> TableCodepoints(const nlohmann::json& table) {
  std::vector<uint32_t> out;
  Walk(table, out);
  SortUnique(out);
  return out;
}

TableSource TablesIn(std::filesystem::path dir) {
  return [dir = std::move(dir)](std::string_view language, std::string* error) -> std::optional<nlohmann::json> {
    const std::filesystem::path file = dir / (std::string(language) + ".json");
    std::error_code ec;
    // With an error_code the check does not throw; a path that cannot be examined counts as a
    // missing table.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    // With exceptions off, parse returns a discarded value for bad JSON. A file that is too big or
    // did not open is given the same value, so callers have one test for "there but unreadable",
    // apart from nullopt for "not there".
    nlohmann::json table = body.size() <= kMaxTableBytes && in ? nlohmann::json::parse(body, nullptr, false)
                                                               : nlohmann::json(nlohmann::json::value_t::discarded);
    if (table.is_discarded() && error) *error = file.string() + " is not a string table (JSON of at most 1 MiB)";
    return table;
  };
}

TableSource EmbeddedTables() {
  return [](std::string_view language, std::string* error) -> std::optional<nlohmann::json> {
    const std::optional<std::string_view> text = StringFileOf(language);
    if (!text) return std::nullopt;
    nlohmann::json table = nlohmann::json::parse(*text, nullptr, false);
    if (table.is_discarded() && error) *error = "the embedded " + std::string(language) + " table is not JSON";
    return table;
  };
}

std::optional<std::vector<uint32_t>> ScriptCodepoints(const GlyphScript& script, const TableSource& tables,
                                                      std::string* error) {
  std::vector<uint32_t> out = HasOwnFace(script) ? std::vector<uint32_t>{} : DrawnOutsideTables();
  for (const std::string_view language : script.languages) {
    std::string why;
    const std::optional<nlohmann::json> table = tables(language, &why);
    if (!table) continue;
    if (table->is_discarded()) {
      // The characters gathered so far are dropped too: a partial set would pass for a complete
      // one.
      if (error) *error = why;
      return std::nullopt;
    }
    const std::vector<uint32_t> chars = TableCodepoints(*table);
    out.insert(out.end(), chars.begin(), chars.end());
  }
  // Each table's list is already sorted, but the joined one is not, and languages share letters:
  // an "a" from both en and es must end up once.
  SortUnique(out);
  return out;
}

std::optional<vx::FontFace> SystemFace(const GlyphScript& script) {
  if (!HasOwnFace(script)) return vx::FontFace{};
  return vx::FindFontFace(std::string(script.pattern));
}

std::vector<vx::FontFace> FallbackFaces(std::string_view language, const TableSource& tables,
                                        const FaceLocator& locate) {
  const GlyphScript& script = ScriptOfLanguage(language);
  if (!HasOwnFace(script)) return {};
  // The face is looked for before the tables are read, so without one no table is parsed.
  std::optional<vx::FontFace> face = locate(script);
  if (!face) {
    vx::LogWarning("font: no face for " + std::string(language) + " text (" + std::string(script.pattern) +
                   "; install fonts-noto-cjk)");
    return {};
  }
  std::string error;
  std::optional<std::vector<uint32_t>> chars = ScriptCodepoints(script, tables, &error);
  if (!chars) {
    vx::LogWarning("font: " + error);
    return {};
  }
  face->codepoints = std::move(*chars);
  return {std::move(*face)};
}

std::vector<vx::FontFace> FontStack(std::string_view language, const TableSource& tables,
                                    const FaceLocator& locate) {
  std::string error;
  std::optional<std::vector<uint32_t>> latin = ScriptCodepoints(GlyphScripts().front(), tables, &error);
  if (!latin) vx::LogWarning("font: " + error);
  vx::FontFace main = locate(GlyphScripts().front()).value_or(vx::FontFace{});
  // If a Latin table cannot be read, the main face still gets printable ASCII and the signs, so
  // numbers can be drawn.
  main.codepoints = latin.value_or(DrawnOutsideTables());
  std::vector<vx::FontFace> stack{std::move(main)};
  for (vx::FontFace& f : FallbackFaces(language, tables, locate)) stack.push_back(std::move(f));
  return stack;
}

}  // namespace vexa::assets
