// The profile's folder as something other than the game may leave it: special files where the
// profile should be, leftovers that cannot be cleared, links, and a profile killed mid-save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "platform/storage/PrefStore.h"
#include "platform/storage/StorageTestSupport.h"

namespace vx {
namespace {

using vxtest::LogCatcher;
using vxtest::ScratchFolder;
namespace fs = std::filesystem;

// Binding a Unix-domain socket is what creates the file at p. Closing the descriptor does not
// remove that file, so it stays behind for the store to find. A failed ASSERT here returns from
// this helper only, not from the test that called it.
void MakeSocket(const fs::path& p) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The comparison is strict because strcpy also writes a terminating NUL into the fixed-size
  // sun_path. A scratch path that is too long fails here instead of writing past the array.
  ASSERT_LT(p.string().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, p.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

bool Contains(const std::vector<std::string>& lines, std::string_view needle) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

TEST(PrefStoreHostile, ASpecialFileNamedLikeTheProfileIsSetAsideWithoutBlocking) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
  };
  // Lambdas without captures convert to the plain function pointer in Case. Each puts a different
  // non-regular entry at the profile's name. The link's target, /dev/zero, never reaches an end of
  // file, so reading it whole would not finish either.
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"socket", [](const fs::path& p) { MakeSocket(p); }},
      {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    c.make(dir.path() / "prefs.json");
    LogCatcher log;
    // A FIFO opened for reading would wait for a writer for ever; the test would hang here.
    PrefStore s(dir.path());
    EXPECT_TRUE(s.setAsidePath().has_value());
    EXPECT_TRUE(Contains(log.lines, "set aside"));
    s.SetInt("GemCount", 5);
    ASSERT_TRUE(s.Save());
    // symlink_status looks at the entry itself, so a link to a regular file would not pass. The
    // save must have put a real file at this name.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "prefs.json")));
    PrefStore back(dir.path());
    EXPECT_EQ(back.GetInt("GemCount"), 5);
  }
}

TEST(PrefStoreHostile, LeftoverTemporariesOfAnyTypeNeverStopASave) {
  ScratchFolder dir;
  // A folder with something inside cannot be removed; a FIFO and a link can.
  fs::create_directories(dir.path() / "prefs.json.tmp" / "keep");
  ASSERT_EQ(::mkfifo((dir.path() / "prefs.json.tmp-1").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir.path() / "prefs.json.tmp-2");
  PrefStore s(dir.path());
  for (int i = 1; i <= 3; ++i) {
    s.SetInt("GemCount", i);
    ASSERT_TRUE(s.Save()) << "save " << i;
  }
  EXPECT_EQ(s.failedSavesInARow(), 0);
  PrefStore back(dir.path());
  EXPECT_EQ(back.GetInt("GemCount"), 3);
  EXPECT_TRUE(fs::exists(dir.path() / "prefs.json.tmp" / "keep")) << "what is not ours stays";
  // A plain exists(path) would follow a link; passing symlink_status asks whether the entry itself
  // is still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "prefs.json.tmp-1")));
  // prefs.json.tmp-2 points here, so clearing it must remove the link and never its target.
  EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST(PrefStoreHostile, ALinkedProfileIsSavedBesideItsTargetAndTheLinkKeepsWorking) {
  ScratchFolder dir;
  const fs::path real = dir.path() / "elsewhere";
  fs::create_directories(real);
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  {
    // There is no Save call in this block: the destructor writes the pending change, which gives
    // the link below a real target.
    PrefStore first(real);
    first.SetInt("GemCount", 1);
  }
  // A relative target is resolved from the folder that holds the link, so this one means
  // data/../elsewhere/prefs.json.
  fs::create_symlink(fs::path("..") / "elsewhere" / "prefs.json", data / "prefs.json");
  LogCatcher log;
  {
    PrefStore s(data);
    EXPECT_EQ(s.GetInt("GemCount"), 1);
    EXPECT_TRUE(Contains(log.lines, "is a link to"));
    s.SetInt("GemCount", 2);
    ASSERT_TRUE(s.Save());
  }
  // Renaming a finished file over data/prefs.json would replace the link with a regular file and
  // leave the target at 1.
  EXPECT_TRUE(fs::is_symlink(data / "prefs.json"));
  EXPECT_EQ(PrefStore(real).GetInt("GemCount"), 2) << "the target holds the new profile";
  EXPECT_EQ(PrefStore(data).GetInt("GemCount"), 2);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data", "elsewhere"}));

  // A dangling link is filled in by the first save.
  fs::remove(real / "prefs.json");
  {
    PrefStore s(data);
    EXPECT_FALSE(s.HasKey("GemCount"));
    s.SetInt("GemCount", 3);
    ASSERT_TRUE(s.Save());
  }
  EXPECT_TRUE(fs::is_symlink(data / "prefs.json"));
  EXPECT_EQ(PrefStore(real).GetInt("GemCount"), 3);
}

TEST(PrefStoreHostile, FailedSavesAreCountedUntilOneWorks) {
  // Through the file system rather than permissions, which root (and so CI) ignores.
  ScratchFolder dir;
  auto faulty = std::make_shared<vxtest::FaultyFileSystem>();
  PrefStoreOptions options;
  options.fileSystem = faulty;
  PrefStore s(dir.path(), options);
  EXPECT_FALSE(s.anySaveFailed());
  // The faults start only after the store has been built, so the constructor runs undisturbed and
  // the count starts from zero.
  faulty->armed = true;
  faulty->only = "create";
  faulty->failAt = 0;
  faulty->keepFailing = true;
  faulty->failure = std::make_error_code(std::errc::permission_denied);
  s.SetInt("GemCount", 1);
  EXPECT_FALSE(s.Save());
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(s.failedSavesInARow(), 2);
  faulty->armed = false;
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(s.failedSavesInARow(), 0);
  // A save that works ends the run of failures, but anySaveFailed still remembers that one
  // happened.
  EXPECT_TRUE(s.anySaveFailed());
}

// A child saves two alternating complete profiles as fast as it can and is killed at random
// moments; every load afterwards is one of them, whole.
TEST(PrefStoreKill, SigkillDuringSavesLeavesTheOldOrTheNewProfile) {
  ScratchFolder dir;
  // Every value carries its generation: key5 is 5 in generation 0 and 1005 in generation 1. A file
  // mixing two saves would therefore equal neither map.
  auto profile = [](int generation) {
    std::map<std::string, int> p;
    for (int k = 0; k < 40; ++k) p["key" + std::to_string(k)] = generation * 1000 + k;
    return p;
  };
  {
    // Generation 0 is on disk before the first fork, so a child killed before its first save still
    // leaves a whole profile to load.
    PrefStore s(dir.path());
    for (const auto& [k, v] : profile(0)) s.SetInt(k, v);
  }
  std::mt19937 rng(7);
  int killedMidRun = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int trials = 0;
  for (; trials < 300 && std::chrono::steady_clock::now() < until; ++trials) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PrefStore s(dir.path());
      // The child never leaves this loop, so it cannot run on into the parent's checks or remove
      // the scratch folder. It starts with generation 1 and then alternates between 0 and 1.
      for (int g = 1;; ++g) {
        for (const auto& [k, v] : profile(g % 2)) s.SetInt(k, v);
        s.Save();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 3000)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child's end before loading makes sure nothing is still writing when the
    // parent opens the profile.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    killedMidRun += WIFSIGNALED(status);

    LogCatcher log;
    PrefStore back(dir.path());
    ASSERT_FALSE(back.setAsidePath().has_value()) << "trial " << trials << ": " << (log.lines.empty() ? "" : log.lines[0]);
    std::map<std::string, int> got;
    for (const std::string& k : back.Keys()) got[k] = back.GetInt(k);
    ASSERT_TRUE(got == profile(0) || got == profile(1)) << "trial " << trials;
  }
  // The loop stops at 300 trials or 20 seconds, whichever comes first; fewer than 100 would be too
  // thin a sample.
  EXPECT_GE(trials, 100);
  EXPECT_EQ(killedMidRun, trials);
}

}  // namespace
}  // namespace vx
