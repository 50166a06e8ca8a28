// The local-notification stand-in: ids replace, the file survives restarts and bad writes, due
// reminders go to the presenter once. And the desktop presenter with no daemon to talk to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Notifications.h"
#ifdef VEXA_HAS_DESKTOP_NOTIFY
#include "platform/services/DesktopNotifier.h"
#endif

namespace vx {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("vexa-notifications-" + std::to_string(::getpid()));
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string Read(const char* name) const {
    std::ifstream in(path / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

struct LogCapture {
  std::vector<std::string> lines;
  LogSink old;
  LogCapture() : old(SetLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogCapture() { SetLogSink(old); }
  bool Has(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

const NotificationChannel kChannel{"c", "Channel", 3, "about"};

Notification At(const std::string& text, const char* utc) { return {"T", text, *ParseDateTime(utc)}; }

Notifications::Settings In(const fs::path& folder) {
  Notifications::Settings s;
  s.dataFolder = folder;
  return s;
}

TEST(NotificationsStandIn, AnIdReplacesItsPendingReminderAndAnUnknownChannelIsRefused) {
  Notifications n;
  EXPECT_FALSE(n.Send(At("early", "2026-01-02 10:00:00"), "c", 1));
  ASSERT_TRUE(n.RegisterChannel(kChannel));
  ASSERT_TRUE(n.Send(At("three", "2026-01-04 10:00:00"), "c", 3));
  ASSERT_TRUE(n.Send(At("one", "2026-01-02 10:00:00"), "c", 1));
  ASSERT_TRUE(n.Send(At("three again", "2026-01-05 10:00:00"), "c", 3));
  ASSERT_EQ(n.pending().size(), 2u);
  EXPECT_EQ(n.pending()[0].id, 1);
  EXPECT_EQ(n.pending()[1].notification.text, "three again");
  EXPECT_EQ(FormatDateTime(n.pending()[1].notification.fireTime), "2026-01-05 10:00:00");
  EXPECT_TRUE(n.CancelAll());
  EXPECT_TRUE(n.pending().empty());
  EXPECT_EQ(n.channels().size(), 1u);
}

TEST(NotificationsStandIn, PendingRemindersAndChannelsOutliveTheProcessInTheDataFolder) {
  TempDir dir;
  {
    Notifications n(In(dir.path));
    n.RegisterChannel(kChannel);
    n.Send(At("Level \"7\" ünïcode", "2026-01-02 19:00:00"), "c", 2);
  }
  Notifications again(In(dir.path));
  ASSERT_EQ(again.pending().size(), 1u);
  EXPECT_EQ(again.pending()[0].id, 2);
  EXPECT_EQ(again.pending()[0].notification.text, "Level \"7\" ünïcode");
  EXPECT_EQ(FormatDateTime(again.pending()[0].notification.fireTime), "2026-01-02 19:00:00");
  ASSERT_EQ(again.channels().size(), 1u);
  EXPECT_EQ(again.channels()[0].description, "about");
  EXPECT_FALSE(fs::exists(dir.path / "notifications.json.tmp"));
}

class DamagedFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedFile, IsLoggedAndReplacedAtTheNextWrite) {
  TempDir dir;
  std::ofstream(dir.path / Notifications::kFileName) << GetParam();
  LogCapture log;
  Notifications n(In(dir.path));
  EXPECT_TRUE(n.pending().empty());
  EXPECT_TRUE(log.Has("damaged")) << GetParam();
  std::string error;
  EXPECT_FALSE(Notifications::ReadFile(dir.path / Notifications::kFileName, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos);
  ASSERT_TRUE(n.RegisterChannel(kChannel));
  EXPECT_TRUE(Notifications::ReadFile(dir.path / Notifications::kFileName, &error)) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedFile,
    ::testing::Values("", "{not json", "[]", R"({"format": 2, "channels": [], "pending": []})",
                      R"({"format": 1, "channels": []})",
                      R"({"format": 1, "channels": [], "pending": [{"id": 1, "channel": "c", "title": "t",
                          "text": "x", "fireTimeUtc": "tomorrow"}]})",
                      R"({"format": 1, "channels": [{"id": 5}], "pending": []})"));

// Fails every rename, as a full or read-only disk might at the last step of a save.
class RenameFails final : public PrefFileSystem {
 public:
  std::shared_ptr<PrefFileSystem> real = Posix();
  std::error_code Read(const fs::path& f, std::string& out) override { return real->Read(f, out); }
  bool Exists(const fs::path& p) override { return real->Exists(p); }
  std::error_code CreateFolders(const fs::path& f) override { return real->CreateFolders(f); }
  std::error_code Create(const fs::path& f, Handle& h) override { return real->Create(f, h); }
  std::error_code Write(Handle h, std::string_view d) override { return real->Write(h, d); }
  std::error_code Sync(Handle h) override { return real->Sync(h); }
  std::error_code Close(Handle h) override { return real->Close(h); }
  std::error_code Rename(const fs::path&, const fs::path&) override {
    return std::make_error_code(std::errc::no_space_on_device);
  }
  std::error_code SyncFolder(const fs::path& f) override { return real->SyncFolder(f); }
  std::error_code Remove(const fs::path& f) override { return real->Remove(f); }
};

TEST(NotificationsStandIn, AFailedSaveLeavesTheLastGoodFileWhole) {
  TempDir dir;
  {
    Notifications n(In(dir.path));
    n.RegisterChannel(kChannel);
    n.Send(At("kept", "2026-01-02 19:00:00"), "c", 1);
  }
  const std::string before = dir.Read(Notifications::kFileName);
  LogCapture log;
  auto settings = In(dir.path);
  settings.fileSystem = std::make_shared<RenameFails>();
  Notifications n(settings);
  EXPECT_FALSE(n.Send(At("lost", "2026-01-03 19:00:00"), "c", 1));
  EXPECT_EQ(n.pending()[0].notification.text, "lost");  // the running game still has it
  EXPECT_TRUE(log.Has("saving failed at rename"));
  EXPECT_EQ(dir.Read(Notifications::kFileName), before);
  EXPECT_FALSE(fs::exists(dir.path / "notifications.json.tmp"));
}

TEST(NotificationsStandIn, DueRemindersGoToThePresenterEarliestFirstEvenWhenItCannotShowThem) {
  Notifications n;
  n.RegisterChannel(kChannel);
  n.Send(At("later", "2026-01-03 19:00:00"), "c", 1);
  n.Send(At("sooner", "2026-01-02 19:00:00"), "c", 2);
  n.Send(At("future", "2026-01-09 19:00:00"), "c", 3);
  std::vector<std::string> shown;
  n.presenter = [&](const PendingNotification& p) {
    shown.push_back(p.notification.text);
    return false;
  };
  LogCapture log;
  n.DeliverDue(*ParseDateTime("2026-01-03 19:00:00"));
  n.DeliverDue(*ParseDateTime("2026-01-04 00:00:00"));
  EXPECT_EQ(shown, (std::vector<std::string>{"sooner", "later"}));
  ASSERT_EQ(n.pending().size(), 1u);
  EXPECT_EQ(n.pending()[0].id, 3);
  EXPECT_EQ(n.delivered().size(), 2u);
  EXPECT_TRUE(log.Has("could not be shown"));
}

#ifdef VEXA_HAS_DESKTOP_NOTIFY
class NoDaemon : public ::testing::TestWithParam<const char*> {};

// Whatever is missing, the reminder is skipped with an info line and no warning.
TEST_P(NoDaemon, ShowsNothingQuietly) {
  const std::string bus = GetParam();
  if (bus.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  else ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  LogCapture log;
  DesktopNotifier notifier("Vexa tests");
  PendingNotification p{1, "c", At("hello", "2026-01-02 19:00:00")};
  EXPECT_FALSE(notifier.Show(p));
  EXPECT_FALSE(notifier.Show(p));
  EXPECT_FALSE(log.Has("Warning"));
  EXPECT_TRUE(log.Has("not shown"));
}

INSTANTIATE_TEST_SUITE_P(Buses, NoDaemon,
                         ::testing::Values("", "unix:path=/nonexistent/vexa-test-bus"),
                         [](const auto& info) { return info.index == 0 ? "NoBus" : "BusNotThere"; });
#endif

}  // namespace
}  // namespace vx
