// The tools' command lines as a user meets them: exit 2 and a message for every bad argument,
// --version and --verbose everywhere, and a profile viewer that changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/ToolRun.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// A scratch folder that also gives its paths quoted for the shell.
class ScratchDir : public vxtest::ScratchFolder {
 public:
  ScratchDir() : ScratchFolder("vexa-cli") {}
  // Single quotes keep a path with spaces as one shell argument. With the default empty name the
  // result is the folder itself, ending in a separator.
  std::string Quoted(const std::string& name = "") const { return "'" + (path() / name).string() + "'"; }
};

using vxtest::ReadAll;

// The arguments are a std::string because some rows join in a path from the scratch folder, and
// the row has to own that text.
struct BadArgument {
  const char* tool;
  std::string args;
  const char* says;  // a fragment of the message on stderr
};

TEST(Cli, EveryBadArgumentExitsTwoWithAMessage) {
  ScratchDir dir;
  // The unnamed stream closes at the end of this statement, so the text is on disk before a tool
  // reads it.
  std::ofstream(dir.path() / "garbage.json") << "not json at all";
  // The seed 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds, so it
  // must be refused and not wrap to 0. A quoted '' hands the tool an empty value, which differs
  // from leaving the value out, and ' 360x800' keeps its leading space.
  const std::vector<BadArgument> cases = {
      {"vexa-sim", "", "subcommand"},
      {"vexa-sim", "bogus", "unknown command \"bogus\""},
      {"vexa-sim", "tuning --nope", "--nope"},
      {"vexa-sim", "tuning --levels 5-2", "1 <= A <= B"},
      {"vexa-sim", "tuning --levels 1-99999999", "levels go up to"},
      {"vexa-sim", "tuning --levels 1-20000", "at most"},
      {"vexa-sim", "tuning --relative 9", "--relative"},
      {"vexa-sim", "tuning --remote-config " + dir.Quoted("garbage.json"), "garbage.json"},
      {"vexa-sim", "play --max-seconds -5", "--max-seconds"},
      {"vexa-sim", "play --max-seconds nan", "--max-seconds"},
      {"vexa-sim", "play --max-seconds 0", "above 0"},
      {"vexa-sim", "play --seed -1", "--seed"},
      {"vexa-sim", "play --levels 1-100001", "levels go up to"},
      {"vexa-sim", "play --data-dir ''", "--data-dir"},
      {"vexa-sim", "script --seed -1", "--seed"},
      {"vexa-sim", "script --seed 18446744073709551616", "above 18446744073709551615"},
      {"vexa-sim", "play --seed 99999999999999999999999", "above 18446744073709551615"},
      {"vexa-sim", "script --screen 360", "--screen"},
      {"vexa-sim", "script --screen 360x800x2", "--screen"},
      {"vexa-sim", "script --screen 360x-800", "--screen"},
      {"vexa-sim", "script --screen ' 360x800'", "--screen"},
      {"vexa-sim", "script --screen 20x20", "--screen"},
      {"vexa-sim", "layout --seed -1", "--seed"},
      {"vexa-sim", "layout --level 0", "--level"},
      {"vexa-sim", "prefs --data-dir ''", "--data-dir"},
      {"vexa-sim", "prefs --data-dir " + dir.Quoted("missing"), "no folder"},
      {"vexa-sim", "prefs --data-dir " + dir.Quoted() + " --set NoSuchKey=1", "no entry \"NoSuchKey\""},
      {"vexa-sim", "prefs --data-dir " + dir.Quoted() + " --set GemCount=lots", "holds an int"},
      {"vexa-sim", "prefs --data-dir " + dir.Quoted() + " --set GemCount", "KEY=VALUE"},
      {"vexa-sim", "reminders --data-dir ''", "--data-dir"},
      {"vexa-sim", "nettime --server ''", "--server"},
      {"vexa-sim", "nettime --port 0", "--port"},
      {"vexa", "--bogus", "--bogus"},
      {"vexa", "--at -5", "--at"},
      {"vexa", "--at nan", "--at"},
      {"vexa", "--at 1e9", "to 36000"},
      {"vexa", "--seed -1", "--seed"},
      {"vexa", "--seed 18446744073709551616", "above 18446744073709551615"},
      {"vexa", "--demo-levels -1", "--demo-levels"},
      {"vexa", "--data-dir ''", "--data-dir"},
      {"vexa", "--size 3x3", "--size"},
      {"vexa", "--size 540x960px", "--size"},
      {"vexa", "--screenshot " + dir.Quoted("shot.gif"), ".png, .jpg or .jpeg"},
  };
  for (const BadArgument& c : cases) {
    const fs::path tool = BuiltTool(c.tool);
    if (!fs::exists(tool)) continue;  // vexa is not built without the renderer
    const Outcome r = RunTool(tool, c.args);
    // Exactly 2 is wanted, so a crash or a general failure code does not count as a refusal.
    // EXPECT lets the loop go on and report each failing row.
    EXPECT_EQ(r.code, 2) << c.tool << " " << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.tool << " " << c.args << "\n" << r.err;
  }
  // Nothing was written while refusing.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"garbage.json"});
}

TEST(Cli, VersionOnEveryToolAndAfterASubcommand) {
  // The loop variable is a std::string, not auto, so the comparison with "--version" below
  // compares text and not pointers.
  for (const std::string args : {"--version", "tuning --version"}) {
    for (const char* name : {"vexa-sim", "vexa"}) {
      const fs::path tool = BuiltTool(name);
      // Only vexa-sim is run with a subcommand, so with both tools built there are three runs: two
      // of vexa-sim and one of vexa.
      if (!fs::exists(tool) || (args != "--version" && std::string(name) == "vexa")) continue;
      const Outcome r = RunTool(tool, args);
      EXPECT_EQ(r.code, 0) << name << " " << args;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(r.out.rfind(std::string(name) + " ", 0), 0u) << r.out;
      // A name and a space are not enough: for vexa-sim the output must exceed 10 characters, so
      // "vexa-sim " with just a newline, exactly 10, fails.
      EXPECT_GT(r.out.size(), std::string(name).size() + 2) << r.out;
    }
  }
}

TEST(Cli, InfoLinesOnlyWithVerbose) {
  const fs::path sim = BuiltTool("vexa-sim");
  if (!fs::exists(sim)) GTEST_SKIP() << "vexa-sim is not built next to the tests";
  const std::string info = "RuntimeMethodLoad";
  const Outcome quiet = RunTool(sim, "layout --json");
  ASSERT_EQ(quiet.code, 0);
  // The whole of stderr must be empty, so a stray warning fails this as surely as an info line.
  EXPECT_EQ(quiet.err, "");
  // The flag has to work both before the subcommand and after its options.
  for (const char* args : {"-v layout --json", "layout --json --verbose"}) {
    const Outcome loud = RunTool(sim, args);
    ASSERT_EQ(loud.code, 0) << args;
    EXPECT_NE(loud.err.find(info), std::string::npos) << args << "\n" << loud.err;
    // The two reports come from separate processes, so this also needs the layout to come out
    // identical on each run.
    EXPECT_EQ(loud.out, quiet.out);  // stdout stays the report alone
  }
}

// The stages share one file and run in order: a damaged profile, one of a newer format, then none
// at all.
TEST(Cli, ViewingAProfileNeverChangesIt) {
  const fs::path sim = BuiltTool("vexa-sim");
  if (!fs::exists(sim)) GTEST_SKIP() << "vexa-sim is not built next to the tests";
  ScratchDir dir;
  const fs::path file = dir.path() / "prefs.json";
  const std::string view = "prefs --data-dir " + dir.Quoted();

  std::ofstream(file) << "{\"format\":1,\"entr";
  Outcome r = RunTool(sim, view);
  // A profile that cannot be used exits 1, apart from the 2 that bad arguments give.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});

  // This is well-formed JSON whose format number alone makes it unreadable, so the tool must call
  // it newer, not damaged.
  const std::string newer = R"({"format":99,"entries":{"GemCount":{"kind":"int","value":7}}})";
  std::ofstream(file, std::ios::trunc) << newer;
  // The edit asks for 5 where the file holds 7, so a write that slipped through would show in the
  // comparison after the loop.
  for (const std::string& args : {view, view + " --set GemCount=5"}) {
    r = RunTool(sim, args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_NE(r.err.find("newer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadAll(file), newer);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});

  // The newer file would refuse the edit, so it goes first, and --set then has to create the
  // profile.
  fs::remove(file);
  r = RunTool(sim, view + " --set rc_ts=1.5");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("rc_ts\tfloat\t1.5"), std::string::npos) << r.out;
  // Taken after the edit has written the file, so the comparison below covers the plain view
  // alone.
  const std::string saved = ReadAll(file);
  r = RunTool(sim, view);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("rc_ts\tfloat\t1.5"), std::string::npos) << r.out;
  EXPECT_EQ(ReadAll(file), saved);
}

TEST(Cli, ScreenshotFormatFollowsTheExtension) {
  const fs::path vexa = BuiltTool("vexa");
  if (!fs::exists(vexa)) GTEST_SKIP() << "vexa is not built next to the tests";
  ScratchDir dir;
  // The signatures are the opening bytes of each format. The \x89 escape ends before the P, which
  // is no hex digit.
  const std::string png = "\x89PNG", jpeg = "\xFF\xD8\xFF";
  // The upper-case JPG checks that the extension is matched whatever its case.
  for (const auto& [name, magic] : {std::pair{"a.png", png}, {"b.JPG", jpeg}, {"c.jpeg", jpeg}}) {
    const Outcome r = RunTool(vexa, "--fresh --size 108x192 --screenshot " + dir.Quoted(name));
    // This comes before the check for 0, or a machine that cannot render offscreen would fail
    // instead of skipping.
    if (r.code == 3) GTEST_SKIP() << "no offscreen rendering here: " << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dir.path() / name).substr(0, magic.size()), magic) << name;
  }
}

// Without a usable font the game would show no text at all: it says why and stops instead.
TEST(Cli, NoUsableFontStopsWithTheReason) {
  const fs::path vexa = BuiltTool("vexa");
  if (!fs::exists(vexa)) GTEST_SKIP() << "vexa is not built next to the tests";
  ScratchDir dir;
  const Outcome r =
      RunTool(vexa, "--fresh --size 108x192 --screenshot " + dir.Quoted("a.png"), "", "VEXA_FONT=/nowhere/face.ttf");
  // Code 3 is not skipped here, so the font must be named as the reason even where offscreen
  // rendering is unavailable.
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("no usable font"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/nowhere/face.ttf"), std::string::npos) << r.err;
  // The stop must come before any picture is written.
  EXPECT_FALSE(fs::exists(dir.path() / "a.png"));
}

}  // namespace
}  // namespace vexa::test
