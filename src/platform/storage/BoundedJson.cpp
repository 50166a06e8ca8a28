#include "platform/storage/BoundedJson.h"

#include <climits>

namespace vx {
namespace {

struct TooDeep {};

std::string WithoutPrefix(const char* what) {
  // "[json.exception.parse_error.101] parse error at ...": the bracket names the library's code.
  std::string s = what;
  if (!s.empty() && s[0] == '[') {
    const auto end = s.find("] ");
    if (end != std::string::npos) s.erase(0, end + 2);
  }
  return s;
}

}  // namespace

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, std::size_t maxBytes, std::string* error,
                                               int maxDepth) {
  auto fail = [&](std::string why) -> std::optional<nlohmann::json> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.size() > maxBytes)
    return fail("longer than " + std::to_string(maxBytes) + " bytes (" + std::to_string(text.size()) + ")");
  // The parser takes a NUL for the end of the text and would ignore what follows it.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return fail("bytes after the JSON (a NUL byte at offset " + std::to_string(nul) + ")");
  // The callback sees every array and object as it opens, before its content is built.
  const nlohmann::json::parser_callback_t bound = [maxDepth](int depth, nlohmann::json::parse_event_t event,
                                                             nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= maxDepth)
      throw TooDeep{};
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), bound);
  } catch (const TooDeep&) {
    return fail("nested deeper than " + std::to_string(maxDepth) + " levels");
  } catch (const nlohmann::json::exception& e) {
    return fail(WithoutPrefix(e.what()));
  }
}

std::optional<std::int64_t> JsonToInt64(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::optional<int> JsonToInt(const nlohmann::json& v) {
  const auto i = JsonToInt64(v);
  if (!i || *i < INT_MIN || *i > INT_MAX) return std::nullopt;
  return static_cast<int>(*i);
}

}  // namespace vx
