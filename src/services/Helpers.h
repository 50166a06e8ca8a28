#pragma once
// The game's toolbox: network time, byte order, angles, colours and XML text of objects. Nothing
// in the game's flow calls these; the game reads the device clock wherever it needs the time.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/xml/XmlSerializer.h"

namespace vexa {

struct NetworkTimeSettings {
  std::string host = "pool.ntp.org";
  std::uint16_t port = 123;
  std::chrono::milliseconds timeout{3000};
};

class Helpers {
 public:
  // The time server's UTC time; on any failure the reason is logged and the result is
  // MinDateTime(). Blocks for up to the name look-up plus the time-out.
  static vx::DateTime GetNetworkTime(const NetworkTimeSettings& settings);
  static vx::DateTime GetNetworkTime() { return GetNetworkTime(NetworkTimeSettings{}); }

  // The low 32 bits of x with their bytes reversed; the high 32 bits are dropped.
  static std::uint32_t SwapEndianness(std::uint64_t x);

  static constexpr float kDegToRad = 0.017453292f;
  static float ToRadians(float val) { return val * kDegToRad; }
  static float ConvertToRadians(float angle) { return ToRadians(angle); }
  static float ToDegree(float val) { return val / kDegToRad; }

  // A colour in 0-255 channel values as 0-1 channel values.
  static vx::Vec4 hexColor(float r, float g, float b, float a = 255.f) {
    return vx::Vec4{r, g, b, a} / 255.f;
  }

  // XML errors (vx::xml::XmlError) reach the caller as they are.
  template <vx::xml::Described T>
  static std::string SerializeObject(const T& toSerialize) {
    return vx::xml::Serialize(toSerialize);
  }
  // Null when the text holds a nil object; throws when it holds another kind of object.
  template <vx::xml::Described T>
  static std::unique_ptr<T> DeSerializeObject(const std::string& serializedString) {
    return vx::xml::Deserialize<T>(serializedString);
  }
};

}  // namespace vexa
