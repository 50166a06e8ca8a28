#pragma once
// What every tool's command line shares: exit codes, --version, --verbose and the checks on
// numbers, seeds, level ranges and folders. A tool builds its CLI::App, adds these, and returns
// RunCli(app, argc, argv) from main.
//
// Exit codes: 0 done, 1 the work itself failed, 2 a bad argument (CLI11's own errors included).
// A command reports failure by printing its message and throwing CLI::RuntimeError(code).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vexa::cli {

inline constexpr int kBadArgument = 2;
// A range of levels longer than this is a typo, not a request: a run of it would take hours.
inline constexpr int kMaxLevelSpan = 10000;
inline constexpr int kMaxLevel = 100000;
// Ten hours: longer is a typo that would keep a headless run busy for minutes.
inline constexpr double kMaxSeconds = 36000.0;

// The version the build was configured with: git describe, or the project's version.
const char* Version();

// --version, and -v/--verbose (the game's info lines on stderr). Subcommands see both too.
void AddCommonFlags(CLI::App& app);

// Parses and runs; maps every parse error to kBadArgument and a command's RuntimeError to its
// code. --help and --version exit 0.
int RunCli(CLI::App& app, int argc, char** argv);

// Prints "<tool>: <message>" on stderr and fails with kBadArgument (or `code`).
[[noreturn]] void Fail(const std::string& tool, const std::string& message, int code = kBadArgument);

// Validators, for ->check(...).
// A number of seconds from 0 (above 0 with zeroAllowed false) to kMaxSeconds; never NaN.
const CLI::Validator& Seconds(bool zeroAllowed = true);
// A whole number from 0 to 2^64-1 (CLI11 alone wraps "-1" round into a huge unsigned seed and
// holds a larger number at the top).
const CLI::Validator& Unsigned();
// A folder that exists (an empty text is refused rather than read as "the default folder").
const CLI::Validator& ExistingFolder();
// Not empty.
const CLI::Validator& NotEmpty();
// The code of a language the game has a string table for ("de", "pt-BR", "zh-Hans").
const CLI::Validator& Language();
// --lang CODE: the language of this run, over the profile's choice and the device's.
void AddLanguageOption(CLI::App& app, std::optional<std::string>& language);

// "A-B" or "A" with 1 <= A <= B <= kMaxLevel and at most kMaxLevelSpan levels; otherwise the
// reason in `why`.
std::optional<std::pair<int, int>> ParseLevels(const std::string& text, std::string* why);

// "WxH": a screen or picture size in whole pixels, each side from 64 to 8192.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

}  // namespace vexa::cli
