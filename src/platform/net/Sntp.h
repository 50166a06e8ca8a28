#pragma once
// The Simple Network Time Protocol, client side: one 48-byte request, one checked reply.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/Clock.h"

namespace vx::net {

constexpr std::size_t kSntpPacketSize = 48;

// Seconds and 2^-32 fractions of a second. The 32-bit seconds wrap on 2036-02-07 06:28:16 UTC:
// a value with the top bit clear is taken to count from then (era 1), one with it set from
// 1900-01-01 (era 0), which covers 1968 to 2104.
struct NtpTimestamp {
  std::uint32_t seconds = 0;
  std::uint32_t fraction = 0;
  bool operator==(const NtpTimestamp&) const = default;
};

DateTime NtpToDateTime(NtpTimestamp t);
// The inverse, for times from 1968 to 2104; outside that range the seconds wrap.
NtpTimestamp DateTimeToNtp(DateTime t);

// Version 3, client mode, with `transmit` in the transmit field; a server copies it into the
// reply's origin field, which is how the reply is matched to this request.
std::array<std::uint8_t, kSntpPacketSize> MakeSntpRequest(NtpTimestamp transmit);

// The server's transmit time from a reply to a request sent with `sentTransmit`; nullopt, with
// the reason, unless the reply is at least 48 bytes, its leap indicator is not 3 (unsynchronised),
// its version is 3 or 4, its mode is 4 (server), its stratum is 1 to 15 (0 is a refusal), its
// origin is `sentTransmit` and its transmit time is not zero and within 2^30 s (34 years) of
// `sentTransmit`, this device's clock when it asked: a time further off than that is not of this
// era. Pure, for any bytes.
std::optional<DateTime> ParseSntpReply(std::span<const std::uint8_t> reply, NtpTimestamp sentTransmit,
                                       std::string* error);

struct SntpSettings {
  std::string host;
  std::uint16_t port = 123;
  std::chrono::milliseconds timeout{3000};
};

// Resolves the host (IPv4 first, else whatever it has), sends one request and waits for a reply
// that passes ParseSntpReply, skipping any that do not, until the time-out. Blocks for up to the
// look-up plus the time-out.
std::optional<DateTime> QuerySntp(const SntpSettings& settings, std::string* error);

}  // namespace vx::net
