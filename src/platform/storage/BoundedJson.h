#pragma once
// JSON from outside (files, automation lines, remote configuration) parsed with limits: a value
// nested deeper than the game ever writes, or text longer than its kind allows, is an error before
// any deep value is built (copying or freeing one recurses, and a deep one overflows the stack).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx {

// Arrays and objects inside each other; the game's own files use three.
inline constexpr int kJsonMaxDepth = 64;

// The value, or nullopt with a one-line reason in `error`: "longer than N bytes", "nested deeper
// than 64 levels", "bytes after the JSON ..." (a NUL byte, which JSON text never holds raw), or the
// parser's own message ("number overflow parsing '1e400'").
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, std::size_t maxBytes, std::string* error,
                                               int maxDepth = kJsonMaxDepth);

// A JSON whole number that fits the type; fractions (1.5), floats (1e30) and anything else give
// nullopt, so no float-to-int conversion or narrowing happens on outside values.
std::optional<std::int64_t> JsonToInt64(const nlohmann::json& v);
std::optional<int> JsonToInt(const nlohmann::json& v);

}  // namespace vx
