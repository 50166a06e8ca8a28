// Replays: recorded attempts of the steering bot replay to the same end on this build, a shifted
// event is found where it first shows, and damaged, truncated and foreign files are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ToolRun.h"
#include "automation/replay/Checker.h"
#include "automation/replay/ReplayGzip.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::BuiltTool;
using test::RunTool;

std::string Bytes(const fs::path& file) {
  std::ostringstream s;
  s << std::ifstream(file, std::ios::binary).rdbuf();
  return s.str();
}

class ReplayTest : public ::testing::Test {
 protected:
  // Levels of the steering bot on two seeds; ctest runs each case on its own, so the cases that
  // need only a few levels record only those.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("vexa-replays-" + std::to_string(::getpid()));
    Record("1-3");
  }
  static void Record(const std::string& levels) {
    if (!fs::exists(BuiltTool("vexa-sim"))) return;
    recordCodes_.clear();
    for (const char* seed : {"1", "2"})
      recordCodes_.push_back(RunTool(BuiltTool("vexa-sim"), "play --levels " + levels + " --attempts 1 --seed " +
                                                                std::string(seed) + " --record '" + dir_.string() + "'")
                                 .code);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override {
    if (!fs::exists(BuiltTool("vexa-sim"))) GTEST_SKIP() << "vexa-sim is not built next to the tests";
  }
  static fs::path File(int level, int seed) {
    return dir_ / ("level" + std::to_string(level) + "-seed" + std::to_string(seed) + "-attempt1.replay.gz");
  }
  static test::Outcome CheckTool(const fs::path& file, const std::string& more = "") {
    return RunTool(BuiltTool("vexa-sim"), "replay '" + file.string() + "' --check" + more);
  }
  fs::path Scratch(const std::string& name) const { return dir_ / ("scratch-" + name); }
  void Save(const fs::path& file, const std::string& bytes) const {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  static inline fs::path dir_;
  static inline std::vector<int> recordCodes_;
};

TEST_F(ReplayTest, RecordedLevelsReplayToTheSameEnd) {
  Record("1-10");
  ASSERT_EQ(recordCodes_, (std::vector<int>{0, 0}));
  for (int seed : {1, 2})
    for (int level = 1; level <= 10; ++level) {
      SCOPED_TRACE(File(level, seed).filename().string());
      const replay::ReadResult read = replay::Read(File(level, seed), false);
      ASSERT_TRUE(read.replay) << read.error;
      const replay::Replay& r = *read.replay;
      EXPECT_EQ(r.header.level, level);
      EXPECT_EQ(r.header.seed, static_cast<std::uint64_t>(seed));
      EXPECT_TRUE(r.end.status == "Win" || r.end.status == "Lose") << r.end.status;
      // A hash for every game second: about 50 frames apart at the default time scale.
      ASSERT_GE(r.hashes.size(), 10u);
      EXPECT_NEAR(static_cast<double>(r.end.frame) / static_cast<double>(r.hashes.size()), 50.0, 5.0);
      const replay::CheckResult c = replay::Check(r);
      EXPECT_TRUE(c.same) << "diverged at frame " << c.divergedAt;
      EXPECT_EQ(c.end, r.end);
    }
  const test::Outcome o = CheckTool(File(2, 1));
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("same: level 2, Win"), std::string::npos) << o.out;
}

// The first hash taken after the frame an event acts in (it acts in the frame it is given).
std::int64_t FirstHashAfter(const replay::Replay& r, std::int64_t frame) {
  for (const replay::Hash& h : r.hashes)
    if (h.frame > frame) return h.frame;
  return r.end.frame;
}

TEST_F(ReplayTest, AnEventMovedByAFrameDivergesAtTheFirstHashAfterIt) {
  const replay::Replay r = *replay::Read(File(2, 1), false).replay;
  ASSERT_EQ(r.events.front().kind, replay::Event::Kind::Press);
  // The press that starts the run, a frame late: every clock reading after it is a step behind.
  replay::Replay late = r;
  ++late.events.front().frame;
  const fs::path file = Scratch("late.replay.gz");
  ASSERT_EQ(replay::Write(file, late), "");
  const test::Outcome o = CheckTool(file);
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  const std::string at = std::to_string(FirstHashAfter(r, r.events.front().frame));
  EXPECT_NE(o.out.find("diverged at frame " + at + ": hash " + r.hashes.front().value + " recorded"),
            std::string::npos)
      << o.out;

  // A steering move a frame late may change nothing (the crowd chases its target at a capped
  // speed), but where it does, the check never blames a second before it. One of them shows.
  int noticed = 0;
  for (std::size_t i = 1; i + 1 < r.events.size(); ++i) {
    if (r.events[i].kind != replay::Event::Kind::Move || r.events[i + 1].frame <= r.events[i].frame + 1) continue;
    replay::Replay moved = r;
    ++moved.events[i].frame;
    const replay::CheckResult c = replay::Check(moved);
    if (c.same) continue;
    ++noticed;
    EXPECT_GE(c.divergedAt, FirstHashAfter(r, r.events[i].frame)) << "event " << i;
  }
  EXPECT_GT(noticed, 0);
}

TEST_F(ReplayTest, DamagedTruncatedAndForeignFilesAreRefused) {
  const std::string good = Bytes(File(1, 1));
  ASSERT_GT(good.size(), 100u);
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  std::string lines;
  ASSERT_EQ(replay::Gunzip(good, lines), "");
  const std::string withoutEnd = lines.substr(0, lines.rfind("{\"end\""));
  ASSERT_LT(withoutEnd.size(), lines.size());

  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"flipped", flipped, "damaged ("},
      {"truncated", good.substr(0, good.size() / 2), "truncated (the compressed data ends early)"},
      {"empty", "", "not a replay (not gzip-compressed)"},
      {"plain", lines, "not a replay (not gzip-compressed)"},
      {"gzip-junk", std::string("\x1f\x8b", 2) + "junk", "damaged ("},
      {"foreign", replay::Gzip("{\"level\": 3}\n"), "not a Vexa replay"},
      {"not-json", replay::Gzip("hello\n"), "not a Vexa replay ("},
      {"format", replay::Gzip("{\"replay\": \"vexa\", \"format\": 99}\n"), "replay format 99 is not supported"},
      {"no-end", replay::Gzip(withoutEnd), "truncated (no end-of-attempt line)"},
      {"bad-line", replay::Gzip(withoutEnd + "{\"f\": 3, \"e\": \"jump\"}\n"), "damaged at line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Scratch(c.name);
    Save(file, c.bytes);
    const test::Outcome o = CheckTool(file);
    EXPECT_EQ(o.code, 2) << o.out;
    EXPECT_NE(o.err.find(file.string() + ": " + c.message), std::string::npos) << o.err;
  }
}

TEST_F(ReplayTest, AnotherGameVersionIsRefusedUnlessForced) {
  replay::Replay r = *replay::Read(File(3, 2), false).replay;
  r.header.game = "0.0.1 (elsewhere)";
  const fs::path file = Scratch("other.replay.gz");
  ASSERT_EQ(replay::Write(file, r), "");
  const test::Outcome refused = CheckTool(file);
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("recorded by Vexa 0.0.1 (elsewhere), this is Vexa " + replay::GameVersion() +
                             "; --force replays it anyway, but it may diverge"),
            std::string::npos)
      << refused.err;
  const test::Outcome forced = CheckTool(file, " --force");
  EXPECT_EQ(forced.code, 0) << forced.out << forced.err;
  EXPECT_NE(forced.err.find("warning:"), std::string::npos) << forced.err;
  EXPECT_NE(forced.err.find("may diverge"), std::string::npos) << forced.err;
}

// What reaches the game from outside during an attempt, recorded through the protocol: a rewarded
// video for the upgrade at once (the network had it loaded), time passing (the gift comes due, its
// prize lands in the banked balances), keys, and the app sent to the background mid-run.
TEST_F(ReplayTest, OutsideEventsRecordedThroughTheProtocolReplayToTheSameEnd) {
  const fs::path file = Scratch("outside.replay.gz");
  const std::string script = R"({"cmd":"set_pref","key":"CurrentGameLevel","value":4}
{"cmd":"set_pref","key":"GemCount","value":0}
{"cmd":"reset"}
{"cmd":"step","seconds":2}
{"cmd":"record_start"}
{"cmd":"press_widget","name":"HealthButton"}
{"cmd":"step","seconds":1}
{"cmd":"ad_finish"}
{"cmd":"advance_clock","seconds":301}
{"cmd":"step","frames":1}
{"cmd":"press_widget","name":"FreeGiftButton"}
{"cmd":"step","seconds":0.7}
{"cmd":"tap","x":0.5,"y":0.5}
{"cmd":"step","seconds":3}
{"cmd":"key","key":"escape"}
{"cmd":"press","x":0.5,"y":0.1}
{"cmd":"step","seconds":3}
{"cmd":"pause"}
{"cmd":"step","seconds":1}
{"cmd":"resume"}
{"cmd":"key","key":"escape"}
{"cmd":"run_until","status":["Win","Lose"],"timeout":120}
{"cmd":"record_stop","file":")" + file.string() + R"("}
{"cmd":"record_stop"}
)";
  const test::Outcome o = RunTool(BuiltTool("vexa-sim"), "script --ads seed=3", script);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find(R"({"level":4,"ok":true})"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(R"("error":"not recording: record_start first")"), std::string::npos) << o.out;
  const replay::ReadResult read = replay::Read(file, false);
  ASSERT_TRUE(read.replay) << read.error;
  const replay::Replay& r = *read.replay;
  ASSERT_TRUE(r.header.ads);
  EXPECT_EQ(r.header.ads->seed, 3u);
  const test::Outcome same = CheckTool(file);
  EXPECT_EQ(same.code, 0) << same.out << same.err;

  // Each of them changes the attempt: without it the replay goes another way.
  using K = replay::Event::Kind;
  for (const K dropped : {K::Clock, K::AdFinish, K::Pause, K::Escape}) {
    SCOPED_TRACE(replay::ToString(dropped));
    replay::Replay without = r;
    const auto n = std::erase_if(without.events, [&](const replay::Event& e) { return e.kind == dropped; });
    ASSERT_GT(n, 0u);
    EXPECT_FALSE(replay::Check(without).same);
  }
}

TEST_F(ReplayTest, TheProtocolRecordsOnlyFromTheHomeScreenAndHandsTheLinesBackWithoutAFile) {
  const test::Outcome o = RunTool(BuiltTool("vexa-sim"), "script", R"({"cmd":"record_start"}
{"cmd":"record_start"}
{"cmd":"play_level"}
{"cmd":"record_stop"}
{"cmd":"press","x":0.5,"y":0.1}
{"cmd":"step","seconds":1}
{"cmd":"record_start"}
)");
  ASSERT_EQ(o.code, 0) << o.err;
  std::istringstream lines(o.out);
  std::vector<nlohmann::json> replies;
  for (std::string line; std::getline(lines, line);) replies.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(replies.size(), 7u) << o.out;
  EXPECT_EQ(replies[1].value("error", ""), "already recording: record_stop first");
  EXPECT_EQ(replies[3].value("status", ""), "Win");
  const replay::ReadResult read = replay::FromText(replies[3].value("replay", ""), false);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_EQ(read.replay->end.frame, replies[3].value("frames", 0));
  EXPECT_TRUE(replay::Check(*read.replay).same);
  EXPECT_EQ(replies[6].value("error", ""), "record_start wants the home screen (a level not yet started)");
}

// A novice loses often: the first lost attempt of each level is kept across both careers, the
// others' files removed, and the index, the runs and the folder agree.
TEST_F(ReplayTest, BalanceKeepsTheFirstLossesOfEachLevelAsReplays) {
  const fs::path out = Scratch("balance");
  const test::Outcome o = RunTool(BuiltTool("vexa-sim"), "balance --levels 1-4 --seeds 1-2 --skill novice --jobs 2 "
                                                         "--record-losses --losses-per-level 1 --no-report --out '" +
                                                             out.string() + "'");
  ASSERT_EQ(o.code, 0) << o.err;
  const nlohmann::json index = nlohmann::json::parse(Bytes(out / "replays" / "index.json"));
  ASSERT_TRUE(index.is_array());
  std::set<std::string> listed, named, inFolder;
  std::set<int> levels;
  for (const nlohmann::json& e : index) {
    EXPECT_TRUE(levels.insert(e.at("level").get<int>()).second) << "two replays of level " << e.at("level");
    listed.insert(e.at("replay").get<std::string>());
  }
  EXPECT_FALSE(listed.empty());
  std::istringstream runs(Bytes(out / "runs.jsonl"));
  int lost = 0;
  for (std::string line; std::getline(runs, line);) {
    const nlohmann::json r = nlohmann::json::parse(line);
    lost += !r.at("won").get<bool>();
    if (r.contains("replay")) named.insert(r.at("replay").get<std::string>());
  }
  EXPECT_GT(lost, static_cast<int>(listed.size())) << "some losses were left unkept";
  for (const auto& e : fs::directory_iterator(out / "replays"))
    if (e.path().filename() != "index.json") inFolder.insert(e.path().filename().string());
  EXPECT_EQ(named, listed);
  EXPECT_EQ(inFolder, listed);
  const replay::ReadResult first = replay::Read(out / "replays" / *listed.begin(), false);
  ASSERT_TRUE(first.replay) << first.error;
  EXPECT_EQ(first.replay->end.status, "Lose");
  EXPECT_TRUE(replay::Check(*first.replay).same);
}

}  // namespace
}  // namespace vexa
