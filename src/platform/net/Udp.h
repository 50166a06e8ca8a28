#pragma once
// Name resolution and UDP datagram sockets, as thin as the time query needs. Every call reports
// failure with a reason instead of throwing. The browser has neither: there each call fails.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx::net {

enum class Family { IPv4, IPv6, Any };

struct Address {
  Family family = Family::IPv4;
  // The socket address as the system lays it out (sockaddr_in or sockaddr_in6).
  std::vector<std::uint8_t> raw;
  std::string ToString() const;  // "1.2.3.4:123", "[::1]:123"
};

// The addresses of `host` (a name or a numeric address) for UDP on `port`, in the resolver's
// order; empty with the reason in `error` when there are none.
std::vector<Address> Resolve(const std::string& host, std::uint16_t port, Family family, std::string* error);

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  bool Open(Family family, std::string* error);
  // Only datagrams from this peer arrive afterwards.
  bool Connect(const Address& peer, std::string* error);
  bool SetReceiveTimeout(std::chrono::milliseconds timeout, std::string* error);
  bool Send(std::span<const std::uint8_t> data, std::string* error);
  // The size of the datagram received into `buffer` (a longer one is cut to fit); nullopt on a
  // time-out, a refusal (nothing listens there) or another error, with the reason.
  std::optional<std::size_t> Receive(std::span<std::uint8_t> buffer, std::string* error);
  void Close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::chrono::milliseconds timeout_{0};
};

}  // namespace vx::net
