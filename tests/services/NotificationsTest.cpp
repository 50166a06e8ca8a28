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
#include "support/Files.h"
#include "support/LogCatcher.h"
#include "support/ScratchFolder.h"
#ifdef VEXA_HAS_DESKTOP_NOTIFY
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/services/DesktopNotifier.h"

extern char** environ;
#endif

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const NotificationChannel kChannel{"c", "Channel", 3, "about"};

// Dereferences the parse result unchecked, so `utc` must be a valid "YYYY-MM-DD hh:mm:ss" text.
Notification At(const std::string& text, const char* utc) { return {"T", text, *ParseDateTime(utc)}; }

// Settings that keep the data in `folder`. Tests that are not about the file use a default
// Notifications instead.
Notifications::Settings In(const fs::path& folder) {
  Notifications::Settings s;
  s.dataFolder = folder;
  return s;
}

TEST(NotificationsStandIn, AnIdReplacesItsPendingReminderAndAnUnknownChannelIsRefused) {
  Notifications n;
  // Channel "c" is not registered yet, so the reminder must be refused; the same id is accepted
  // once the channel exists.
  EXPECT_FALSE(n.Send(At("early", "2026-01-02 10:00:00"), "c", 1));
  ASSERT_TRUE(n.RegisterChannel(kChannel));
  ASSERT_TRUE(n.Send(At("three", "2026-01-04 10:00:00"), "c", 3));
  ASSERT_TRUE(n.Send(At("one", "2026-01-02 10:00:00"), "c", 1));
  ASSERT_TRUE(n.Send(At("three again", "2026-01-05 10:00:00"), "c", 3));
  // Three sends were accepted, but the second one with id 3 replaced the first, so two remain.
  ASSERT_EQ(n.pending().size(), 2u);
  EXPECT_EQ(n.pending()[0].id, 1);
  EXPECT_EQ(n.pending()[1].notification.text, "three again");
  EXPECT_EQ(FormatDateTime(n.pending()[1].notification.fireTime), "2026-01-05 10:00:00");
  EXPECT_TRUE(n.CancelAll());
  EXPECT_TRUE(n.pending().empty());
  // CancelAll drops reminders and leaves channels, so a later Send needs no new registration.
  EXPECT_EQ(n.channels().size(), 1u);
}

TEST(NotificationsStandIn, PendingRemindersAndChannelsOutliveTheProcessInTheDataFolder) {
  const vxtest::ScratchFolder dir("vexa-notifications");
  {
    // The inner scope ends this object before the next one opens the same folder, as a restart
    // would. The quotes and non-ASCII letters in the text check that escaping and encoding survive
    // the file.
    Notifications n(In(dir.path()));
    n.RegisterChannel(kChannel);
    n.Send(At("Level \"7\" ünïcode", "2026-01-02 19:00:00"), "c", 2);
  }
  Notifications again(In(dir.path()));
  ASSERT_EQ(again.pending().size(), 1u);
  EXPECT_EQ(again.pending()[0].id, 2);
  EXPECT_EQ(again.pending()[0].notification.text, "Level \"7\" ünïcode");
  EXPECT_EQ(FormatDateTime(again.pending()[0].notification.fireTime), "2026-01-02 19:00:00");
  ASSERT_EQ(again.channels().size(), 1u);
  EXPECT_EQ(again.channels()[0].description, "about");
  // A save goes through a temporary file; a finished one leaves none behind.
  EXPECT_FALSE(fs::exists(dir.path() / "notifications.json.tmp"));
}

class DamagedFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedFile, IsSetAsideAndTheNextWriteStartsAfresh) {
  const vxtest::ScratchFolder dir("vexa-notifications");
  // The temporary stream closes at the end of the statement, so the contents are on disk before
  // ReadFile looks.
  std::ofstream(dir.path() / Notifications::kFileName) << GetParam();
  std::string error;
  EXPECT_FALSE(Notifications::ReadFile(dir.path() / Notifications::kFileName, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  // Created before the Notifications object because the constructor is what finds and sets aside
  // the damaged file.
  vxtest::LogCatcher log;
  Notifications n(In(dir.path()));
  EXPECT_TRUE(n.pending().empty());
  EXPECT_TRUE(log.Has("set aside as notifications.json.damaged-")) << GetParam();
  // Kept as it was for a look by hand.
  const auto names = dir.Names();
  // One name means the damaged file was renamed, not copied, and that starting up wrote no new
  // file yet.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(vxtest::ReadAll(dir.path() / names[0]), GetParam());
  // Registering a channel triggers a save, which must now produce a file that ReadFile accepts.
  ASSERT_TRUE(n.RegisterChannel(kChannel));
  EXPECT_TRUE(Notifications::ReadFile(dir.path() / Notifications::kFileName, &error)) << error;
}

// The contents fail at different depths: not JSON, a root that is no object, another format
// number, a missing list, a wrong type or an unreadable time in an entry, and numbers no int can
// hold. 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits, so the range must be
// checked before converting.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedFile,
    ::testing::Values("", "{not json", "[]", R"({"format": 2, "channels": [], "pending": []})",
                      R"({"format": 1, "channels": []})",
                      R"({"format": 1, "channels": [], "pending": [{"id": 1, "channel": "c", "title": "t",
                          "text": "x", "fireTimeUtc": "tomorrow"}]})",
                      R"({"format": 1, "channels": [{"id": 5}], "pending": []})",
                      // Numbers that do not fit an int, or are not whole, once converted with UB or read as 1.
                      R"({"format": 1, "channels": [{"id": "c", "name": "n", "importance": 1e30, "description": ""}],
                          "pending": []})",
                      R"({"format": 1, "channels": [], "pending": [{"id": 1e30, "channel": "c", "title": "t",
                          "text": "x", "fireTimeUtc": "2026-01-02 19:00:00"}]})",
                      R"({"format": 1e300, "channels": [], "pending": []})",
                      R"({"format": 1.5, "channels": [], "pending": []})",
                      R"({"format": 1, "channels": [], "pending": [{"id": 4294967297, "channel": "c", "title": "t",
                          "text": "x", "fireTimeUtc": "2026-01-02 19:00:00"}]})"));

// Fails every rename, as a full or read-only disk might at the last step of a save.
class RenameFails final : public PrefFileSystem {
 public:
  // The other operations go to the real file system, so the temporary file is really created and
  // written before the last step fails. Forwarding Remove also lets the clean-up of that file be
  // checked on disk.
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
  const vxtest::ScratchFolder dir("vexa-notifications");
  {
    // Written with the real file system to leave a good file for the failing object to load.
    Notifications n(In(dir.path()));
    n.RegisterChannel(kChannel);
    n.Send(At("kept", "2026-01-02 19:00:00"), "c", 1);
  }
  const std::string before = vxtest::ReadAll(dir.path() / Notifications::kFileName);
  vxtest::LogCatcher log;
  auto settings = In(dir.path());
  // Has to be set before the Notifications object is built from these settings.
  settings.fileSystem = std::make_shared<RenameFails>();
  Notifications n(settings);
  // The result reports the failed save, not a refused reminder: the check below finds the new text
  // in memory under the same id.
  EXPECT_FALSE(n.Send(At("lost", "2026-01-03 19:00:00"), "c", 1));
  EXPECT_EQ(n.pending()[0].notification.text, "lost");  // the running game still has it
  EXPECT_TRUE(log.Has("saving failed at rename"));
  // Since the new contents never replaced the file by rename, the old bytes must be intact.
  EXPECT_EQ(vxtest::ReadAll(dir.path() / Notifications::kFileName), before);
  EXPECT_FALSE(fs::exists(dir.path() / "notifications.json.tmp"));
}

TEST(NotificationsStandIn, DueRemindersGoToThePresenterEarliestFirstEvenWhenItCannotShowThem) {
  Notifications n;
  n.RegisterChannel(kChannel);
  n.Send(At("later", "2026-01-03 19:00:00"), "c", 1);
  n.Send(At("sooner", "2026-01-02 19:00:00"), "c", 2);
  n.Send(At("future", "2026-01-09 19:00:00"), "c", 3);
  std::vector<std::string> shown;
  // Returning false tells the caller that the reminder was not shown; the test still expects it to
  // count as delivered.
  n.presenter = [&](const PendingNotification& p) {
    shown.push_back(p.notification.text);
    return false;
  };
  vxtest::LogCatcher log;
  // The limit is inclusive: "later" is due at exactly this moment and goes out in this call, after
  // "sooner", although it was sent first and has the lower id.
  n.DeliverDue(*ParseDateTime("2026-01-03 19:00:00"));
  // Five hours later nothing new is due. A reminder put back after the presenter's false would
  // show up here a second time.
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
  // An empty parameter means no bus address at all; the other names a socket that does not exist.
  // XDG_RUNTIME_DIR is cleared too because D-Bus clients can otherwise find the user's real bus
  // through it.
  if (bus.empty())
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  vxtest::LogCatcher log;
  DesktopNotifier notifier("Vexa tests");
  PendingNotification p{1, "c", At("hello", "2026-01-02 19:00:00")};
  EXPECT_FALSE(notifier.Show(p));
  // Repeated to check that a failed first try leaves the notifier usable and just as quiet.
  EXPECT_FALSE(notifier.Show(p));
  EXPECT_FALSE(log.Has("Warning"));
  EXPECT_TRUE(log.Has("not shown"));
}

// A notification daemon of our own on a private session bus, recording what it is asked to show.
class FakeDaemon {
 public:
  FakeDaemon() : dir_(fs::temp_directory_path() / ("vexa-bus-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    address_ = "unix:path=" + (dir_ / "bus").string();
    // --nofork keeps the bus in the spawned process, so pid_ is the one to signal and wait for.
    std::vector<std::string> args{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                  "--address=" + address_};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "dbus-daemon", &quiet, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&quiet);
    // Waits up to 200 * 10 ms = 2 s for the socket to appear, and not at all if the spawn failed.
    for (int i = 0; i < 200 && pid_ > 0 && !fs::exists(dir_ / "bus"); ++i) std::this_thread::sleep_for(10ms);
    // Leaves the thread unstarted and ready() false, which makes the test skip. The destructor
    // copes with this state through joinable().
    if (!fs::exists(dir_ / "bus")) return;
    thread_ = std::thread([this] { Serve(); });
    std::unique_lock lock(mutex_);
    // Serve reports success or failure from its own thread. The predicate also covers a report
    // made before this wait began; after five seconds the constructor returns regardless.
    ready_.wait_for(lock, 5s, [this] { return owned_ || failed_; });
  }
  ~FakeDaemon() {
    // The flag is set before the wake-up because Serve blocks inside its main context and checks
    // the flag between iterations. The join comes before the bus is killed, so Serve can still
    // release its name and close its connection.
    stop_ = true;
    if (context_) g_main_context_wakeup(context_);
    if (thread_.joinable()) thread_.join();
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }
  bool ready() const { return owned_; }
  const std::string& address() const { return address_; }
  std::vector<std::string> shown() {
    // Returns a copy under the lock, as Call appends from the serving thread.
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  // The signatures here must agree with the variant formats in Call: Notify takes susssasa{sv}i
  // and returns u.
  static constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface></node>)";

  // GLib calls this on the serving thread, with the pointer given at registration as `self`. Each
  // branch answers the invocation, since a caller would otherwise wait until its own time-out.
  static void Call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                   GVariant* params, GDBusMethodInvocation* call, gpointer self) {
    auto* d = static_cast<FakeDaemon*>(self);
    const std::string m = method;
    if (m == "GetServerInformation") {
      g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake-daemon", "vexa", "1", "1.2"));
    } else if (m == "GetCapabilities") {
      // The "^as" format reads a null-terminated array of strings.
      const char* caps[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
    } else if (m == "Notify") {
      const char *app, *icon, *summary, *body;
      guint32 replaces;
      GVariantIter *actions, *hints;
      gint32 timeout;
      // "&s" lends pointers into `params`, so those strings must not be freed and are copied
      // below. The two iterators are new objects and must be freed.
      g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      {
        std::lock_guard lock(d->mutex_);
        d->shown_.push_back(std::string(summary) + ": " + body);
      }
      g_variant_iter_free(actions);
      g_variant_iter_free(hints);
      g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
    } else {
      g_dbus_method_invocation_return_value(call, nullptr);
    }
  }

  void Serve() {
    context_ = g_main_context_new();
    // Must come before connecting and registering: GLib delivers callbacks to the context that is
    // the thread's default at that time, and this loop runs no other.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    // Opens a private connection to the given address, so it does not depend on the environment.
    // The message-bus flag makes it introduce itself to the bus, which it must do before it can
    // own a name.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    // Without a connection `node` stays null, so a failed connect takes the same path below as a
    // failed registration.
    GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
    static const GDBusInterfaceVTable vtable{&FakeDaemon::Call, nullptr, nullptr, {}};
    guint owner = 0;
    if (node && g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                                  &vtable, this, nullptr, &error)) {
      // The object is registered first, so it can answer as soon as the name is owned. The name
      // arrives through the callback while the loop below runs, hence owned_ is set later than
      // this call returns.
      owner = g_bus_own_name_on_connection(
          bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
          [](GDBusConnection*, const char*, gpointer self) {
            auto* d = static_cast<FakeDaemon*>(self);
            std::lock_guard lock(d->mutex_);
            d->owned_ = true;
            d->ready_.notify_all();
          },
          nullptr, this, nullptr);
    } else {
      std::lock_guard lock(mutex_);
      // Wakes the constructor at once, which would otherwise wait its full five seconds.
      failed_ = true;
      ready_.notify_all();
    }
    g_clear_error(&error);
    while (!stop_) g_main_context_iteration(context_, TRUE);
    // Undone in reverse: the name goes before the connection that holds it is closed and released.
    if (owner) g_bus_unown_name(owner);
    if (node) g_dbus_node_info_unref(node);
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context_);
  }

  fs::path dir_;
  std::string address_;
  pid_t pid_ = -1;
  std::thread thread_;
  GMainContext* context_ = nullptr;
  // Atomic because the destructor sets it on one thread while Serve polls it on another.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  bool owned_ = false;
  bool failed_ = false;
  std::vector<std::string> shown_;
};

TEST(DesktopNotifier, ShowsADueReminderThroughTheDaemonThatAnswers) {
  FakeDaemon daemon;
  if (!daemon.ready()) GTEST_SKIP() << "no dbus-daemon to run a private session bus";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", daemon.address().c_str(), 1);
  {
    // Built after the address is in the environment, where it finds the private bus.
    DesktopNotifier notifier("Vexa tests");
    Notifications n;
    n.RegisterChannel(kChannel);
    n.Send(At("You can do better than Level 3. Come back for more!", "2026-01-02 19:00:00"), "c", 1);
    n.presenter = [&](const PendingNotification& p) { return notifier.Show(p); };
    vxtest::LogCatcher log;
    // The clock equals the fire time, which already counts as due.
    n.DeliverDue(*ParseDateTime("2026-01-02 19:00:00"));
    EXPECT_TRUE(log.Has("fake-daemon")) << "the daemon's name is logged once it answers";
    EXPECT_FALSE(log.Has("could not be shown"));
  }
  // The fake daemon joins title and text as "title: text", so the title "T" from At comes first.
  EXPECT_EQ(daemon.shown(),
            std::vector<std::string>{"T: You can do better than Level 3. Come back for more!"});
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Parameter names must be valid test names, so the two addresses are named by position; the order
// of the values has to match.
INSTANTIATE_TEST_SUITE_P(Buses, NoDaemon, ::testing::Values("", "unix:path=/nonexistent/vexa-test-bus"),
                         [](const auto& info) { return info.index == 0 ? "NoBus" : "BusNotThere"; });
#endif

}  // namespace
}  // namespace vx
