/*
 * Gives the command-line tools one shared front end. RunCli refuses an unknown subcommand, then
 * lets CLI11 parse, which runs the value checks and the chosen subcommand's callback; an error
 * that Fail throws in that callback travels back out of the parse and becomes the exit code. So a
 * tool has to register its options and subcommands before it calls RunCli. The validators return
 * an empty text for a good value and the reason for a bad one, and each is a static built on first
 * use. ParseLevels and ParseScreenSize return nullopt instead and leave the reporting to their
 * caller.
 */
#include "Cli.h"

#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "assets/strings/Languages.h"
#include "automation/TuningReport.h"
#include "platform/core/Log.h"

#ifndef VEXA_VERSION
#define VEXA_VERSION "unknown"
#endif

namespace vexa::cli {

const char* Version() { return VEXA_VERSION; }

void AddCommonFlags(CLI::App& app) {
  app.set_version_flag("--version", std::string(app.get_name()) + " " + Version());
  app.add_flag_callback(
      "-v,--verbose", [] { vx::SetLogLevel(vx::LogLevel::Info); },
      "also print the game's info lines on stderr (warnings and errors always show)");
  // Lets "-v" and "--version" follow a subcommand's name too.
  app.fallthrough();
}

namespace {
// "vexa-sim bogus" would otherwise read as "a subcommand is required".
bool UnknownSubcommand(CLI::App& app, int argc, char** argv) {
  if (app.get_subcommands({}).empty()) return false;
  for (int i = 1; i < argc; ++i) {
    // The first word that is not an option decides: once it names a subcommand, the later words
    // are that command's own arguments and are left to CLI11.
    const std::string arg = argv[i];
    if (arg.empty() || arg[0] == '-') continue;
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->check_name(arg)) return false;
    std::string names;
    for (const CLI::App* sub : app.get_subcommands({})) names += " " + sub->get_name();
    std::cerr << app.get_name() << ": unknown command \"" << arg << "\"; commands:" << names
              << " (--help for more)\n";
    return true;
  }
  return false;
}
}  // namespace

int RunCli(CLI::App& app, int argc, char** argv) {
  // Past the file-size limit (ulimit -f) a write would kill the tool mid-save; ignored, the write
  // fails with EFBIG and the save is reported as failed like any other.
  std::signal(SIGXFSZ, SIG_IGN);
  if (UnknownSubcommand(app, argc, argv)) return kBadArgument;
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // This handler has to stand before the next one: RuntimeError is itself a ParseError, and the
    // handler below would turn a command's exit code 1 into 2.
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    // exit() prints the help, the version or the error text and returns CLI11's own code, which is
    // 0 for help and version; the many other codes are folded into one.
    const int code = app.exit(e);
    return code == 0 ? 0 : kBadArgument;
  }
  return 0;
}

void Fail(const std::string& tool, const std::string& message, int code) {
  std::cerr << tool << ": " << message << "\n";
  throw CLI::RuntimeError(code);
}

const CLI::Validator& Seconds(bool zeroAllowed) {
  auto make = [](bool zeroOk) {
    return CLI::Validator(
        [zeroOk](std::string& s) -> std::string {
          char* end = nullptr;
          const double d = std::strtod(s.c_str(), &end);
          // strtod stops at the first character it cannot use, so "12s" leaves end at the s. An
          // empty text leaves end at the terminator and needs its own test.
          if (s.empty() || *end != '\0') return "\"" + s + "\" is not a number of seconds";
          // strtod also reads "inf" and "nan", hence isfinite. With zeroOk false "0" is refused,
          // while "36000" passes either way.
          if (!std::isfinite(d) || d < 0 || (!zeroOk && d == 0) || d > kMaxSeconds)
            return std::string("seconds must be a number ") + (zeroOk ? "from 0" : "above 0") + " to " +
                   std::to_string(static_cast<int>(kMaxSeconds)) + ", not " + s;
          return {};
        },
        "SECONDS");
  };
  static const CLI::Validator orZero = make(true), aboveZero = make(false);
  return zeroAllowed ? orZero : aboveZero;
}

const CLI::Validator& Unsigned() {
  static const CLI::Validator v(
      [](std::string& s) -> std::string {
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
          return "\"" + s + "\" is not a whole number of 0 or more";
        // CLI11 would hold a larger one at the top of the range without a word.
        std::uint64_t v = 0;
        // The text is digits alone by now, so the one failure left is a value out of range, such
        // as 18446744073709551616.
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc{}) return "\"" + s + "\" is above 18446744073709551615";
        return {};
      },
      "UINT");
  return v;
}

const CLI::Validator& NotEmpty() {
  static const CLI::Validator v([](std::string& s) -> std::string { return s.empty() ? "must not be empty" : ""; },
                                "TEXT");
  return v;
}

const CLI::Validator& Language() {
  static const CLI::Validator v(
      [](std::string& s) -> std::string {
        // Collects the codes passed on the way, so that the list is complete by the time no match
        // is found. A code counts when it is shipped and also has a string file.
        std::string known;
        for (const std::string& code : assets::ShippedLanguages())
          for (const assets::StringFile& f : assets::StringFiles()) {
            if (f.language != code) continue;
            if (code == s) return "";
            known += (known.empty() ? "" : ", ") + code;
          }
        return "no texts for language \"" + s + "\" (there are " + known + ")";
      },
      "CODE");
  return v;
}

void AddLanguageOption(CLI::App& app, std::optional<std::string>& language) {
  app.add_option("--lang", language, "language of the texts for this run: en, de, pt-BR, zh-Hans, ... (default: the profile's choice, else the "
                 "device's language in the game and English in the tools)")
      ->check(Language());
}

const CLI::Validator& ExistingFolder() {
  static const CLI::Validator v(
      [](std::string& s) -> std::string {
        if (s.empty()) return "must not be empty";
        // With an error code these calls do not throw; a path that cannot be looked up is reported
        // as a missing folder.
        std::error_code ec;
        if (!std::filesystem::exists(s, ec)) return "no folder " + s;
        if (!std::filesystem::is_directory(s, ec)) return s + " is not a folder";
        return {};
      },
      "DIR");
  return v;
}

std::optional<std::pair<int, int>> ParseLevels(const std::string& text, std::string* why) {
  const auto range = tools::ParseLevelRange(text);
  if (!range) {
    *why = "levels are A-B or A with 1 <= A <= B, got \"" + text + "\"";
    return std::nullopt;
  }
  if (range->second > kMaxLevel) {
    *why = "levels go up to " + std::to_string(kMaxLevel) + ", got \"" + text + "\"";
    return std::nullopt;
  }
  // Both ends count: 1-10000 is 10000 levels and passes, 1-10001 is refused.
  if (range->second - range->first + 1 > kMaxLevelSpan) {
    *why = "a run covers at most " + std::to_string(kMaxLevelSpan) + " levels, got \"" + text +
           "\"; split it into smaller ranges";
    return std::nullopt;
  }
  return range;
}

std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0;
  int used = 0;
  // %n stores how many characters were read and is not counted as a conversion, hence the 3.
  // Comparing it with the size refuses a tail as in "720x1280x", and the last test refuses the
  // signs and spaces %d would accept, as in "+720x1280".
  if (std::sscanf(text.c_str(), "%d%c%d%n", &w, &x, &h, &used) != 3 || x != 'x' || static_cast<std::size_t>(used) != text.size() ||
      text.find_first_not_of("0123456789x") != std::string::npos)
    return std::nullopt;
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return std::nullopt;
  return std::pair{w, h};
}

}  // namespace vexa::cli
