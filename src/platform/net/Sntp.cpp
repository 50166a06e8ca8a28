#include "platform/net/Sntp.h"

#include <random>

#include "platform/net/Udp.h"

namespace vx::net {
namespace {

using namespace std::chrono;

// 1900-01-01 00:00:00 UTC, where era 0 starts.
const DateTime kEra0 = MakeDateTime(1900, 1, 1);
constexpr std::int64_t kEraSeconds = std::int64_t{1} << 32;
// A quarter of an era, 2^30 s (34 years): a server time further than that from our own clock is
// read in the wrong era or is no time at all (a zeroed or made-up field).
constexpr milliseconds kMaxClockGap{(std::int64_t{1} << 30) * 1000};

// Assembled by shifts, so the result does not depend on the host's byte order; the caller makes
// sure that four bytes exist at the offset.
std::uint32_t ReadBig32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

void WriteBig32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

NtpTimestamp ReadTimestamp(std::span<const std::uint8_t> b, std::size_t at) {
  return {ReadBig32(b, at), ReadBig32(b, at + 4)};
}

// Returns false for convenience; a null error pointer just drops the reason.
bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

DateTime NtpToDateTime(NtpTimestamp t) {
  std::int64_t secs = t.seconds;
  if ((t.seconds & 0x80000000u) == 0) secs += kEraSeconds;
  // Widened to 64 bits before multiplying: a fraction of 0x80000000 times 1000, shifted down by
  // 32, gives 500 ms.
  const auto ms = static_cast<std::int64_t>((std::uint64_t{t.fraction} * 1000u) >> 32);
  return kEra0 + milliseconds{secs * 1000 + ms};
}

NtpTimestamp DateTimeToNtp(DateTime t) {
  const std::int64_t ms = (t - kEra0).count();
  // Rounds down for times before 1900 too, so the rest stays within 0 to 999: -1 ms becomes second
  // -1 with 999 ms left.
  const std::int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  // For a rest of 1 the fraction is 4294968, which converts back to 1 ms; plain division would
  // give 4294967 and convert back to 0.
  const std::int64_t rest = ms - secs * 1000;
  // Rounded up so that converting back gives the same millisecond.
  const auto fraction = static_cast<std::uint32_t>(((static_cast<std::uint64_t>(rest) << 32) + 999) / 1000);
  return {static_cast<std::uint32_t>(secs), fraction};
}

std::array<std::uint8_t, kSntpPacketSize> MakeSntpRequest(NtpTimestamp transmit) {
  std::array<std::uint8_t, kSntpPacketSize> p{};
  p[0] = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
  WriteBig32(p, 40, transmit.seconds);
  WriteBig32(p, 44, transmit.fraction);
  return p;
}

std::optional<DateTime> ParseSntpReply(std::span<const std::uint8_t> reply, NtpTimestamp sentTransmit,
                                       std::string* error) {
  if (reply.size() < kSntpPacketSize) {
    Fail(error, "reply of " + std::to_string(reply.size()) + " bytes; a time reply has at least 48");
    return std::nullopt;
  }
  const unsigned leap = reply[0] >> 6;
  const unsigned version = (reply[0] >> 3) & 7u;
  const unsigned mode = reply[0] & 7u;
  const unsigned stratum = reply[1];
  if (leap == 3)
    Fail(error, "the server's clock is not synchronised (leap indicator 3)");
  else if (version != 3 && version != 4)
    Fail(error, "reply of protocol version " + std::to_string(version));
  else if (mode != 4)
    Fail(error, "reply in mode " + std::to_string(mode) + ", not a server's (4)");
  else if (stratum == 0) {
    const std::string code(reinterpret_cast<const char*>(reply.data() + 12), 4);
    Fail(error, "the server refused (stratum 0, code \"" + code + "\")");
  } else if (stratum > 15)
    Fail(error, "the server is unsynchronised (stratum " + std::to_string(stratum) + ")");
  else if (ReadTimestamp(reply, 24) != sentTransmit)
    Fail(error, "reply does not answer our request (origin differs)");
  else if (ReadTimestamp(reply, 40) == NtpTimestamp{})
    Fail(error, "reply has no transmit time");
  else if (const DateTime t = NtpToDateTime(ReadTimestamp(reply, 40)), ours = NtpToDateTime(sentTransmit);
           t - ours > kMaxClockGap || ours - t > kMaxClockGap)
    Fail(error, "reply's transmit time " + FormatDateTime(t) + " is more than 34 years from this device's clock (" +
                    FormatDateTime(ours) + ")");
  else
    return t;
  return std::nullopt;
}

std::optional<DateTime> QuerySntp(const SntpSettings& settings, std::string* error) {
  std::string why;
  if (settings.host.empty()) {
    Fail(error, "no time server set");
    return std::nullopt;
  }
  // The IPv4 addresses first; a host with only IPv6 ones is asked over IPv6.
  std::vector<Address> found = Resolve(settings.host, settings.port, Family::IPv4, &why);
  if (found.empty()) found = Resolve(settings.host, settings.port, Family::Any, &why);
  if (found.empty()) {
    Fail(error, why);
    return std::nullopt;
  }
  const Address& server = found.front();
  UdpSocket socket;
  if (!socket.Open(server.family, &why) || !socket.Connect(server, &why) ||
      !socket.SetReceiveTimeout(settings.timeout, &why)) {
    Fail(error, why);
    return std::nullopt;
  }
  // Our clock's time with random low bits: a reply must echo it, which a blind spoofer cannot.
  NtpTimestamp sent = DateTimeToNtp(time_point_cast<milliseconds>(system_clock::now()));
  std::random_device entropy;
  sent.fraction = (sent.fraction & 0xFFC00000u) | (entropy() & 0x003FFFFFu);
  const auto request = MakeSntpRequest(sent);
  if (!socket.Send(request, &why)) {
    Fail(error, why);
    return std::nullopt;
  }
  // A bad datagram (stale, spoofed, garbled) may come before the server's answer: each is set
  // aside and the wait goes on until the time-out, which then reports the last one's fault.
  const auto deadline = steady_clock::now() + settings.timeout;
  std::string lastBad;
  why = "no reply within " + std::to_string(settings.timeout.count()) + " ms";
  std::array<std::uint8_t, 512> reply{};
  for (;;) {
    const auto left = ceil<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0 || !socket.SetReceiveTimeout(left, &why)) break;
    const auto got = socket.Receive(reply, &why);
    if (!got) break;
    std::string bad;
    if (auto t = ParseSntpReply(std::span(reply.data(), *got), sent, &bad)) return t;
    lastBad = std::move(bad);
  }
  if (lastBad.empty())
    Fail(error, why + " from " + server.ToString());
  else
    Fail(error, "no valid reply within " + std::to_string(settings.timeout.count()) + " ms from " +
                    server.ToString() + "; the last one: " + lastBad);
  return std::nullopt;
}

}  // namespace vx::net
