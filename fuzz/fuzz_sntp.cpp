// Replies from a time server, or from anyone who can send to our port: any bytes are refused or
// give a time, never a crash; an accepted time is the one in the reply's transmit field.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/net/Sntp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first 8 bytes pick the request the reply must answer; the rest is the reply.
  if (size < 8) return 0;
  vx::net::NtpTimestamp sent;
  sent.seconds = static_cast<std::uint32_t>(data[0] << 24 | data[1] << 16 | data[2] << 8 | data[3]);
  sent.fraction = static_cast<std::uint32_t>(data[4] << 24 | data[5] << 16 | data[6] << 8 | data[7]);
  const std::span<const std::uint8_t> reply(data + 8, size - 8);
  std::string error;
  const auto t = vx::net::ParseSntpReply(reply, sent, &error);
  if (!t && error.empty()) std::abort();  // a refusal always says why
  if (t) {
    // The transmit field is bytes 40 to 47.
    const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(reply[i]); };
    const vx::net::NtpTimestamp transmit{at(40) << 24 | at(41) << 16 | at(42) << 8 | at(43),
                                         at(44) << 24 | at(45) << 16 | at(46) << 8 | at(47)};
    if (*t != vx::net::NtpToDateTime(transmit)) std::abort();
  }
  return 0;
}
