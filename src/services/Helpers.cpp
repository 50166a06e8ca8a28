/*
 * Asks a time server for the time in a blocking call and reverses the bytes of a 32-bit value; the
 * two are independent.
 */
#include "services/Helpers.h"

#include "platform/core/Log.h"
#include "platform/net/Sntp.h"

namespace vexa {

vx::DateTime Helpers::GetNetworkTime(const NetworkTimeSettings& settings) {
  std::string error;
  const auto t = vx::net::QuerySntp({settings.host, settings.port, settings.timeout}, &error);
  if (t) return *t;
  vx::LogWarning("GetNetworkTime: " + settings.host + ":" + std::to_string(settings.port) + ": " + error);
  return vx::MinDateTime();
}

std::uint32_t Helpers::SwapEndianness(std::uint64_t x) {
  // For example, 0x1122334455667788 is cut to 0x55667788 and comes back as 0x88776655.
  const auto low = static_cast<std::uint32_t>(x);
  return ((low & 0x000000FFu) << 24) | ((low & 0x0000FF00u) << 8) | ((low & 0x00FF0000u) >> 8) |
         ((low & 0xFF000000u) >> 24);
}

}  // namespace vexa
