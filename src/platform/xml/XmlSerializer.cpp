/*
 * Holds the untemplated half of the serializer: scalar values to text and back, plus loading and
 * saving through pugixml. The readers trim the text first, then demand that all of what remains
 * parses, so "12abc" throws instead of reading as 12. Numbers go through to_chars and from_chars,
 * which ignore the locale, so the decimal point stays a point everywhere.
 */
#include "platform/xml/XmlSerializer.h"

#include <cmath>
#include <sstream>

namespace vx::xml::detail {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Quotes the text untrimmed, as it stood in the element. Being noreturn, it lets ReadBool end on
// this call without a return value.
[[noreturn]] void Bad(std::string_view text, const char* what, const std::string& where) {
  throw XmlError("<" + where + ">: \"" + std::string(text) + "\" is not " + what);
}

// The result's error code is not checked because 64 characters hold any 64-bit integer and the
// shortest form of any double.
template <class N>
std::string Chars(N v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// The copy supplies the terminating null that a string_view need not have.
void WriteText(pugi::xml_node node, std::string_view text) { node.text().set(std::string(text).c_str()); }

std::string WriteBool(bool v) { return v ? "true" : "false"; }
std::string WriteSigned(std::int64_t v) { return Chars(v); }
std::string WriteUnsigned(std::uint64_t v) { return Chars(v); }

std::string WriteDouble(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  return Chars(v);  // the shortest text that reads back as the same value
}

bool ReadBool(std::string_view text, const std::string& where) {
  const std::string_view t = Trim(text);
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  Bad(text, "a boolean", where);
}

// Parses at 64 bits, then checks the field's own limits: for an 8-bit field "300" parses but fails
// the range check. Text too big for 64 bits already fails in from_chars and is reported as not a
// whole number. A leading plus sign is refused too.
std::int64_t ReadSigned(std::string_view text, std::int64_t lo, std::int64_t hi, const std::string& where) {
  const std::string_view t = Trim(text);
  std::int64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc{} || r.ptr != t.data() + t.size()) Bad(text, "a whole number", where);
  if (v < lo || v > hi) Bad(text, "in the field's range", where);
  return v;
}

std::uint64_t ReadUnsigned(std::string_view text, std::uint64_t hi, const std::string& where) {
  const std::string_view t = Trim(text);
  std::uint64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // For an unsigned target from_chars accepts no minus sign, so "-1" fails here rather than
  // wrapping round.
  if (t.empty() || r.ec != std::errc{} || r.ptr != t.data() + t.size())
    Bad(text, "a whole number of 0 or more", where);
  if (v > hi) Bad(text, "in the field's range", where);
  return v;
}

double ReadDouble(std::string_view text, const std::string& where) {
  const std::string_view t = Trim(text);
  if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (t == "INF") return std::numeric_limits<double>::infinity();
  if (t == "-INF") return -std::numeric_limits<double>::infinity();
  double v = 0.0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars also understands "inf" and "infinity"; the isinf test turns those away, leaving INF
  // and -INF as the spellings for infinity.
  if (t.empty() || r.ec != std::errc{} || r.ptr != t.data() + t.size() || std::isinf(v))
    Bad(text, "a number", where);
  return v;
}

bool IsNil(pugi::xml_node node) {
  for (pugi::xml_attribute a : node.attributes()) {
    const std::string_view name = a.name();
    // A document picks its own namespace prefix, so any prefix before ":nil" counts.
    if ((name == "xsi:nil" || name.ends_with(":nil")) && std::string_view(a.value()) == "true") return true;
  }
  return false;
}

std::string Save(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

pugi::xml_node Parse(pugi::xml_document& doc, std::string_view text) {
  const pugi::xml_parse_result r =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  // Tested before the general failure so that text without a root gets its own message instead of
  // an offset.
  if (r.status == pugi::status_no_document_element) throw XmlError("the text has no root element");
  if (!r)
    throw XmlError(std::string("not well-formed XML at offset ") + std::to_string(r.offset) + ": " +
                   r.description());
  const pugi::xml_node root = doc.document_element();
  if (!root) throw XmlError("the text has no root element");
  return root;
}

}  // namespace vx::xml::detail
