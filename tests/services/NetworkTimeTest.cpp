// GetNetworkTime against a real time server started here, and against a small fake one for each
// kind of bad answer. Every server listens on 127.0.0.1 only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/Sntp.h"
#include "services/Helpers.h"
#include "support/LogCatcher.h"

extern char** environ;

namespace vexa {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Binds a UDP socket to loopback and reports the port the kernel chose through `port`, in host
// byte order. The caller owns the returned descriptor and must close it.
int BoundUdpSocket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for a free port, so test runs side by side do not collide. The number
  // is known only after the bind, which is why getsockname follows.
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Answers one request with whatever `reply` makes of it (nothing, when it gives nullopt), after
// the datagrams `before` makes of it.
class FakeTimeServer {
 public:
  explicit FakeTimeServer(std::function<std::optional<Bytes>(const Bytes&)> reply,
                          std::function<std::vector<Bytes>(const Bytes&)> before = nullptr) {
    // The socket is bound before the thread starts and before the constructor returns. A request
    // sent straight away therefore waits in the socket's queue even if the thread has not reached
    // recvfrom.
    fd_ = BoundUdpSocket(port_);
    // Without this limit a test that never sends a request would hang in the destructor's join;
    // after two seconds recvfrom gives up and the thread ends.
    timeval tv{2, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // The thread owns the moved callbacks, but whatever they capture by reference must outlive
    // this server, because they run on its thread until the destructor joins it.
    thread_ = std::thread([this, reply = std::move(reply), before = std::move(before)] {
      Bytes in(512);
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = ::recvfrom(fd_, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) return;
      // Cut to the received length, so the callbacks see the datagram's real size and not the
      // 512-byte buffer.
      in.resize(static_cast<std::size_t>(n));
      request_ = in;
      // An empty std::function tests false, so servers without `before` go straight to the reply.
      // When both are given, these datagrams leave first.
      if (before)
        for (const Bytes& b : before(in)) ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
      if (auto out = reply(in))
        ::sendto(fd_, out->data(), out->size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    });
  }
  ~FakeTimeServer() {
    // Join before closing: the thread may still be receiving or sending on fd_.
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t port() const { return port_; }
  NetworkTimeSettings Settings(std::chrono::milliseconds timeout = 1000ms) const {
    return {"127.0.0.1", port_, timeout};
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  Bytes request_;
};

// The parsed text has whole seconds; the extra 10 ms make the equality checks fail if the fraction
// of the NTP timestamp is dropped or misread.
const vx::DateTime kTime = *vx::ParseDateTime("2030-05-06 07:08:09") + 10ms;

// A proper server's answer to `request`, then spoiled as the case needs.
Bytes Answer(const Bytes& request) {
  // An NTP packet without extensions is 48 bytes; fields not set below stay zero.
  Bytes r(48, 0);
  // The first byte packs leap indicator 0, version 4 and mode 4 (server): 4 * 8 + 4 = 0x24.
  r[0] = (4 << 3) | 4;
  r[1] = 3;
  // The client's transmit timestamp (bytes 40 to 47) is echoed as the origin timestamp (bytes 24
  // to 31). That echo ties an answer to its request; the Spoofed case breaks exactly this.
  std::copy(request.begin() + 40, request.begin() + 48, r.begin() + 24);
  const vx::net::NtpTimestamp t = vx::net::DateTimeToNtp(kTime);
  for (int i = 0; i < 4; ++i) {
    // NTP fields are big-endian: i = 0 shifts by 24 and stores the top byte, i = 3 shifts by 0 and
    // stores the lowest. Seconds land in bytes 40 to 43, the fraction in 44 to 47.
    r[40 + i] = static_cast<std::uint8_t>(t.seconds >> (24 - 8 * i));
    r[44 + i] = static_cast<std::uint8_t>(t.fraction >> (24 - 8 * i));
  }
  return r;
}

TEST(NetworkTime, AFakeServersGoodAnswerIsTakenAndOurRequestCarriesANonce) {
  Bytes seen;
  FakeTimeServer server([&](const Bytes& req) {
    // Stored before the answer goes out, so it is filled by the time GetNetworkTime has returned
    // with that answer.
    seen = req;
    return Answer(req);
  });
  EXPECT_EQ(Helpers::GetNetworkTime(server.Settings()), kTime);
  ASSERT_EQ(seen.size(), 48u);
  // 0x1B is binary 00 011 011: leap indicator 0, version 3, mode 3 (client).
  EXPECT_EQ(seen[0], 0x1B);
  // Counts the zero bytes in the last eight. Single zeros are fine; eight of them would mean an
  // empty timestamp, which leaves nothing to match an answer against.
  EXPECT_NE(std::count(seen.begin() + 40, seen.end(), 0), 8) << "the transmit field must be filled";
}

TEST(NetworkTime, TheHostIsLookedUpByName) {
  FakeTimeServer server([](const Bytes& req) { return Answer(req); });
  NetworkTimeSettings s = server.Settings();
  s.host = "localhost";
  EXPECT_EQ(Helpers::GetNetworkTime(s), kTime);
}

// One way to answer badly: `reply` builds the datagram, `logged` is the text the failure must
// leave in the log, and `name` becomes the suffix of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct BadServer {
  const char* name;
  std::function<std::optional<Bytes>(const Bytes&)> reply;
  const char* logged;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadServer's namespace;
// without it a failure would print the struct as raw bytes.
void PrintTo(const BadServer& b, std::ostream* os) { *os << b.name; }

class NetworkTimeFailure : public ::testing::TestWithParam<BadServer> {};

// Each of these once came back as success with 1900-01-01.
TEST_P(NetworkTimeFailure, GivesTheMinimumDateTimeAndLogsWhy) {
  FakeTimeServer server(GetParam().reply);
  // Must exist before the query, since the reason for the failure is logged during it.
  vxtest::LogCatcher log;
  EXPECT_EQ(Helpers::GetNetworkTime(server.Settings(300ms)), vx::MinDateTime());
  EXPECT_NE(log.All().find(GetParam().logged), std::string::npos) << log.All();
  EXPECT_NE(log.All().find("GetNetworkTime"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Each, NetworkTimeFailure,
                         ::testing::Values(BadServer{"Short",
                                                     [](const Bytes& q) {
                                                       Bytes r = Answer(q);
                                                       r.resize(20);
                                                       return r;
                                                     },
                                                     "20 bytes"},
                                           BadServer{"KissOfDeath",
                                                     [](const Bytes& q) {
                                                       Bytes r = Answer(q);
                                                       // Stratum 0 marks a kiss-o'-death packet, in which
                                                       // bytes 12 to 15 hold a four-letter code in place of
                                                       // a reference id. The code must reach the log.
                                                       r[1] = 0;
                                                       r[12] = 'D', r[13] = 'E', r[14] = 'N', r[15] = 'Y';
                                                       return r;
                                                     },
                                                     "DENY"},
                                           BadServer{"ClientMode",
                                                     [](const Bytes& q) {
                                                       Bytes r = Answer(q);
                                                       // Keeps version 4 but sets the low three bits to 3,
                                                       // the mode of a client, so a mere echo of a request
                                                       // is not taken for an answer.
                                                       r[0] = (4 << 3) | 3;
                                                       return r;
                                                     },
                                                     "mode 3"},
                                           BadServer{"ZeroTransmit",
                                                     [](const Bytes& q) {
                                                       Bytes r = Answer(q);
                                                       // Zero seconds and fraction would otherwise convert
                                                       // to the start of the NTP era, a plausible-looking
                                                       // date.
                                                       std::fill(r.begin() + 40, r.end(), 0);
                                                       return r;
                                                     },
                                                     "no transmit time"},
                                           // A blind spoofer does not know our transmit time.
                                           BadServer{"Spoofed",
                                                     [](const Bytes& q) {
                                                       Bytes r = Answer(q);
                                                       // Replaces the echoed timestamp in bytes 24 to 31;
                                                       // the rest of the packet, the time included, stays
                                                       // valid.
                                                       std::fill(r.begin() + 24, r.begin() + 32, 0x11);
                                                       return r;
                                                     },
                                                     "origin differs"},
                                           BadServer{"Silent",
                                                     [](const Bytes&) { return std::optional<Bytes>(); },
                                                     "no reply within 300 ms"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One bad datagram (a stale answer, a spoofer's, a garbled one) once failed the whole query.
TEST(NetworkTime, BadDatagramsBeforeTheAnswerAreSkipped) {
  FakeTimeServer server([](const Bytes& q) { return Answer(q); },
                        [](const Bytes& q) {
                          Bytes spoofed = Answer(q), shortOne = Answer(q);
                          std::fill(spoofed.begin() + 24, spoofed.begin() + 32, 0x11);
                          shortOne.resize(20);
                          // Three faults in a row: a wrong origin, 20 bytes of 48, and an empty
                          // datagram, which UDP does deliver as a receive of length 0. The good
                          // answer is sent after them on the same socket.
                          return std::vector<Bytes>{spoofed, shortOne, Bytes{}};
                        });
  vxtest::LogCatcher log;
  EXPECT_EQ(Helpers::GetNetworkTime(server.Settings(1000ms)), kTime) << log.All();
}

TEST(NetworkTime, OnlyBadDatagramsFailAtTheTimeOutWithTheLastOnesFault) {
  FakeTimeServer server([](const Bytes&) { return std::optional<Bytes>(); },
                        [](const Bytes& q) {
                          Bytes r = Answer(q);
                          // In NTP, stratum 16 means unsynchronised, so the time it carries must
                          // not be used.
                          r[1] = 16;
                          return std::vector<Bytes>{r};
                        });
  vxtest::LogCatcher log;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Helpers::GetNetworkTime(server.Settings(300ms)), vx::MinDateTime());
  // Leaving at the first bad datagram would take almost no time. The bound is 10 ms below the 300
  // ms time-out to leave room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 290ms) << "waited for a good one";
  EXPECT_NE(log.All().find("no valid reply within 300 ms"), std::string::npos) << log.All();
  EXPECT_NE(log.All().find("stratum 16"), std::string::npos) << log.All();
}

TEST(NetworkTime, AClosedPortOrNoServerSetFailsAtOnce) {
  std::uint16_t port = 0;
  ::close(BoundUdpSocket(port));  // free a port nobody listens on
  vxtest::LogCatcher log;
  EXPECT_EQ(Helpers::GetNetworkTime({"127.0.0.1", port, 3000ms}), vx::MinDateTime());
  // The log must name the refusal, which tells this apart from a query that ran into its 3000 ms
  // time-out.
  EXPECT_NE(log.All().find("refused"), std::string::npos) << log.All();
  EXPECT_EQ(Helpers::GetNetworkTime({"", 123, 3000ms}), vx::MinDateTime());
  EXPECT_NE(log.All().find("no time server"), std::string::npos) << log.All();
}

// chronyd from Debian's chrony, serving its own clock at stratum 10 without touching it.
class Chrony {
 public:
  // Takes the first executable candidate in this order: the path from VEXA_CHRONYD, the system
  // path, then one cache folder. A VEXA_CHRONYD that cannot be executed falls through to the next
  // place. HOME counts only when XDG_CACHE_HOME is unset or empty.
  static std::optional<fs::path> Find() {
    std::vector<fs::path> places;
    if (const char* env = std::getenv("VEXA_CHRONYD")) places.emplace_back(env);
    places.emplace_back("/usr/sbin/chronyd");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache)
      places.push_back(fs::path(cache) / "vexa/chrony/usr/sbin/chronyd");
    else if (home && *home)
      places.push_back(fs::path(home) / ".cache/vexa/chrony/usr/sbin/chronyd");
    for (const auto& p : places)
      if (::access(p.c_str(), X_OK) == 0) return p;
    return std::nullopt;
  }

  Chrony(const fs::path& chronyd, std::uint16_t port)
      : dir_(fs::temp_directory_path() / ("vexa-chrony-" + std::to_string(::getpid()))) {
    // The folder name holds the process id, which can be reused, so leftovers of an earlier run
    // are cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // chronyd is told to run as the current user, so it need not switch to another. getpwuid gives
    // null when the id has no passwd entry; then "root" is written.
    const passwd* me = ::getpwuid(::geteuid());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // daemon is started. Port 0 and the address "/" turn off chronyd's command sockets.
    std::ofstream(dir_ / "chrony.conf") << "local stratum 10\n"
                                           "allow 127.0.0.1\n"
                                           "bindaddress 127.0.0.1\n"
                                           "port "
                                        << port
                                        << "\n"
                                           "cmdport 0\n"
                                           "bindcmdaddress /\n"
                                           "pidfile "
                                        << (dir_ / "chronyd.pid").string()
                                        << "\n"
                                           "driftfile "
                                        << (dir_ / "drift").string()
                                        << "\n"
                                           "user "
                                        << (me ? me->pw_name : "root") << "\n";
    const std::string conf = (dir_ / "chrony.conf").string();
    const std::string log = (dir_ / "chronyd.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must come after the open above: descriptor 2 copies whatever 1 is at that point, so both
    // streams land in the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // -x: leave the system clock alone; -U: allowed to start as an ordinary user; -d: stay in front.
    std::vector<std::string> args{chronyd.string(), "-x", "-U", "-d", "-f", conf};
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must stay unchanged until the spawn is
    // done. The list ends with a null pointer, as exec requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number and does not set pid_ reliably on failure. The -1 makes
    // running() false and keeps the destructor from signalling.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Chrony() {
    // The guard matters: kill with -1 would signal every process this user may signal. Waiting
    // after the signal reaps the child and ensures it has stopped using the folder removed below.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }
  // With WNOHANG, waitpid gives 0 while the child still runs. Once it has exited, the call returns
  // its id and reaps it.
  bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::string Log() const {
    std::ifstream in(dir_ / "chronyd.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
};

TEST(NetworkTime, ARealTimeServerGivesTheTimeWithinASecondOfOurClock) {
  const auto chronyd = Chrony::Find();
  if (!chronyd) GTEST_SKIP() << "chronyd is not installed (scripts/setup installs Debian's chrony)";
  // It takes a moment to start listening; until then the port refuses at once. Another process
  // may grab the free port first, so a server that never answers is tried again on a new one.
  vx::DateTime got = vx::MinDateTime();
  std::string log;
  // Each round takes a new port and a new daemon; the loop ends at the first real time or after
  // three rounds.
  for (int attempt = 0; attempt < 3 && got == vx::MinDateTime(); ++attempt) {
    std::uint16_t port = 0;
    ::close(BoundUdpSocket(port));
    Chrony server(*chronyd, port);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Stops early when the daemon has died, for example because its port was taken, and does not
    // sit out the five seconds.
    while (got == vx::MinDateTime() && std::chrono::steady_clock::now() < deadline && server.running()) {
      got = Helpers::GetNetworkTime({"127.0.0.1", port, 500ms});
      // A refused query returns at once, so without the pause this would spin.
      if (got == vx::MinDateTime()) std::this_thread::sleep_for(100ms);
    }
    // Read while `server` is alive, as its destructor deletes the folder holding the log.
    log = server.Log();
  }
  ASSERT_NE(got, vx::MinDateTime()) << log;
  // Cut to milliseconds, the step the result is compared in. The daemon serves this machine's own
  // clock, so the two may differ only by the delay of the query and rounding.
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  EXPECT_LT(std::chrono::abs(now - got), 1s) << vx::FormatDateTime(got);
}

}  // namespace
}  // namespace vexa
