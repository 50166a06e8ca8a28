// A save interrupted at any point leaves either the whole old file or the whole new one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "platform/storage/PrefStore.h"
#include "platform/storage/StorageTestSupport.h"

namespace {

using vx::PrefStore;
using vxtest::FaultyFileSystem;
using vxtest::ReadAll;
using vxtest::ScratchFolder;

using Profile = std::map<std::string, std::string>;

// A profile like the game's, with a value that differs between the old and new saves.
void Fill(PrefStore& s, int generation) {
  s.SetInt("GemCount", 300 + generation);
  s.SetInt("CurrentGameLevel", 1 + generation);
  s.SetFloat("rc_ts", 1.2f + static_cast<float>(generation));
  s.SetString("lastGivenGiftDate", "2026-01-0" + std::to_string(1 + generation) + " 10:00:00");
  for (int i = 1; i <= 22; ++i)
    s.SetString("charCostumeStatus" + std::to_string(i), (i + generation) % 2 ? "True" : "False");
  if (generation)
    s.DeleteKey("rc_fel");
  else
    s.SetInt("rc_fel", 100);
}

Profile Snapshot(const PrefStore& s) {
  Profile p;
  for (const auto& k : s.Keys())
    p[k] = std::to_string(static_cast<int>(*s.Kind(k))) + ":" + std::to_string(s.GetInt(k)) + ":" +
           std::to_string(s.GetFloat(k)) + ":" + s.GetString(k);
  return p;
}

Profile Expected(int generation) {
  PrefStore s;
  Fill(s, generation);
  return Snapshot(s);
}

// Writes generation 0 for real, so each run starts from the same old file.
void WriteOld(const std::filesystem::path& folder) {
  PrefStore s(folder);
  Fill(s, 0);
  ASSERT_TRUE(s.Save());
}

// How many counted steps one save takes.
std::vector<std::string> StepsOfOneSave() {
  ScratchFolder dir;
  WriteOld(dir.path());
  auto faulty = std::make_shared<FaultyFileSystem>();
  PrefStore s(dir.path(), {faulty, nullptr});
  Fill(s, 1);
  faulty->armed = true;
  EXPECT_TRUE(s.Save());
  return faulty->steps;
}

TEST(PrefStoreDurability, SaveTakesTheCarefulSteps) {
  EXPECT_EQ(StepsOfOneSave(),
            (std::vector<std::string>{"create", "write", "sync", "close", "rename", "syncfolder"}));
}

// The process stops dead before each step (and in the middle of the write); what is on disk
// must load as exactly the old or exactly the new profile, and as the new one once the rename is done.
TEST(PrefStoreDurability, StopAtEveryStepLeavesOldOrNew) {
  const auto steps = StepsOfOneSave();
  ASSERT_FALSE(steps.empty());
  const Profile oldP = Expected(0), newP = Expected(1);
  for (int torn = 0; torn < 2; ++torn) {
    for (int stop = 0; stop <= static_cast<int>(steps.size()); ++stop) {
      if (torn && (stop == static_cast<int>(steps.size()) || steps[stop] != "write")) continue;
      SCOPED_TRACE("stop before step " + std::to_string(stop) + (torn ? " (torn write)" : ""));
      ScratchFolder dir;
      WriteOld(dir.path());
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        auto faulty = std::make_shared<FaultyFileSystem>();
        faulty->stopAt = stop;
        faulty->tornWrite = torn;
        {
          PrefStore s(dir.path(), {faulty, nullptr});
          Fill(s, 1);
          faulty->armed = true;
          s.Save();
        }
        std::_Exit(3);  // only reached when the stop point is past the last step
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      const bool finished = WEXITSTATUS(status) == 3;
      EXPECT_EQ(finished, stop == static_cast<int>(steps.size()));

      vxtest::LogCatcher log;
      PrefStore back(dir.path());
      EXPECT_FALSE(back.setAsidePath().has_value()) << "the file on disk was broken";
      EXPECT_TRUE(log.lines.empty());
      const Profile got = Snapshot(back);
      const bool renamed =
          stop > static_cast<int>(std::find(steps.begin(), steps.end(), "rename") - steps.begin());
      EXPECT_EQ(got, renamed ? newP : oldP);
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.json.tmp"));
    }
  }
}

// Each step fails in turn (disk full, I/O error): the save reports it, keeps the changes
// pending, leaves the old file whole and no temporary behind, and the next save succeeds.
TEST(PrefStoreDurability, FailureAtEveryStepKeepsOldFileAndRetries) {
  const auto steps = StepsOfOneSave();
  for (const std::errc err : {std::errc::no_space_on_device, std::errc::io_error}) {
    for (int fail = 0; fail < static_cast<int>(steps.size()); ++fail) {
      SCOPED_TRACE("fail at " + steps[fail]);
      ScratchFolder dir;
      WriteOld(dir.path());
      const std::string oldBytes = ReadAll(dir.path() / "prefs.json");
      auto faulty = std::make_shared<FaultyFileSystem>();
      PrefStore s(dir.path(), {faulty, nullptr});
      Fill(s, 1);
      faulty->armed = true;
      faulty->failAt = fail;
      faulty->failure = std::make_error_code(err);
      vxtest::LogCatcher log;
      EXPECT_FALSE(s.Save());
      EXPECT_TRUE(s.dirty());
      EXPECT_EQ(log.lines.size(), 1u);
      if (steps[fail] != "syncfolder") {
        EXPECT_EQ(ReadAll(dir.path() / "prefs.json"), oldBytes);
      }
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.json.tmp"));
      EXPECT_EQ(Snapshot(s), Expected(1));  // memory keeps the new values

      faulty->failAt = -1;
      EXPECT_TRUE(s.Save());
      EXPECT_FALSE(s.dirty());
      EXPECT_EQ(Snapshot(PrefStore(dir.path())), Expected(1));
    }
  }
}

}  // namespace
