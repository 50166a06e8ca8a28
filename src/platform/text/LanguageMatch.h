#pragma once
// Which shipped language suits a device best: the device's wishes in order of preference (BCP 47
// tags from the browser, POSIX locale names from the environment), each matched to the nearest
// shipped language, the first wish that finds one winning.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The shipped language for one tag: the same tag; Simplified Chinese for "zh" unless the tag
// says Traditional (Hant, or Taiwan, Hong Kong, Macao); otherwise a shipped language of the same
// primary language (pt-PT reads pt-BR, de-AT de). Case, '_' for '-', and a POSIX locale's
// ".UTF-8" and "@..." are ignored. None for "C", "POSIX" and anything not shipped.
std::optional<std::string> MatchLanguage(std::string_view wanted, const std::vector<std::string>& shipped);

// The first of the wishes that matches, or none.
std::optional<std::string> BestLanguage(const std::vector<std::string>& wishes,
                                        const std::vector<std::string>& shipped);

// The locale a desktop's environment asks for, as the C library reads it: LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set and not empty.
std::vector<std::string> EnvironmentLanguages(const std::function<const char*(const char*)>& getenv);

}  // namespace vx
