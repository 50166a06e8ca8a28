// A file system that keeps a save only later (as the browser's IndexedDB copy does): its verdict,
// not the local write, decides whether the save counted, and a refused copy is written again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StorageTestSupport.h"
#include "platform/storage/PrefStore.h"

namespace {

using vx::PrefStore;
using vxtest::ScratchFolder;

class LateFileSystem final : public vx::ForwardingFileSystem {
 public:
  LateOutcome watcher;
  int copies = 0;  // copies asked for (one per SyncFolder)

  bool SavesLate() const override { return true; }
  void WatchLateSaves(LateOutcome w) override { watcher = std::move(w); }
  void Finish(std::string_view error) { watcher(error); }
  std::error_code SyncFolder(const std::filesystem::path& f) override {
    ++copies;
    return ForwardingFileSystem::SyncFolder(f);
  }
};

TEST(PrefStoreLateSave, RefusedCopiesCountAsFailedSavesAndAreWrittenAgain) {
  ScratchFolder dir;
  auto late = std::make_shared<LateFileSystem>();
  PrefStore s(dir.path(), {late, nullptr});
  ASSERT_TRUE(late->watcher) << "the store does not watch a file system that saves late";
  s.SetInt("GemCount", 4321);
  double now = 0.0;
  s.Tick(now);
  s.Tick(now += 1.5);
  ASSERT_EQ(late->copies, 1);
  EXPECT_EQ(s.failedSavesInARow(), 0);
  EXPECT_FALSE(s.dirty());

  // Two refusals in a row: the count the save notice reads, each followed by another try that
  // waits longer than the one before.
  vxtest::LogCatcher log;
  late->Finish("QuotaExceededError");
  EXPECT_EQ(s.failedSavesInARow(), 1);
  EXPECT_TRUE(s.dirty());
  EXPECT_TRUE(s.anySaveFailed());
  std::vector<double> retries;
  for (int tries = 0; tries < 2; ++tries) {
    const int before = late->copies;
    const double from = now;
    while (late->copies == before && now < from + 120.0) s.Tick(now += 0.1);
    ASSERT_GT(late->copies, before) << "no new try after a refused copy";
    retries.push_back(now - from);
    if (tries == 0) late->Finish("QuotaExceededError");
  }
  EXPECT_EQ(s.failedSavesInARow(), 2);
  EXPECT_GT(retries[1], retries[0]);
  EXPECT_TRUE(log.Has("QuotaExceededError"));

  // A copy that is kept clears the count; the local write alone never does.
  late->Finish("");
  EXPECT_EQ(s.failedSavesInARow(), 0);
  late->Finish("refused");
  s.SetInt("GemCount", 4322);
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(s.failedSavesInARow(), 1);
}

TEST(PrefStoreLateSave, AWatcherThatOutlivesTheStoreDoesNothing) {
  ScratchFolder dir;
  auto late = std::make_shared<LateFileSystem>();
  { PrefStore s(dir.path(), {late, nullptr}); }
  late->Finish("refused");  // no store to tell: no crash, nothing written
  SUCCEED();
}

}  // namespace
