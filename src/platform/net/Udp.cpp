/*
 * Resolves host names and exchanges UDP datagrams through the system's socket calls. In a browser
 * build the same interface is present, but the operations that can fail do so with one fixed
 * reason. Elsewhere, resolved addresses are kept as raw system bytes and handed back unchanged to
 * connect. A socket owns one descriptor, with -1 meaning none, and must be opened before it is
 * connected, given a time-out or used for traffic.
 */
#include "platform/net/Udp.h"

#ifndef __EMSCRIPTEN__
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#endif

namespace vx::net {

#ifdef __EMSCRIPTEN__

namespace {
constexpr const char* kNoUdp = "the browser has no UDP sockets or name resolution";
bool Fail(std::string* error) {
  if (error) *error = kNoUdp;
  return false;
}
}  // namespace

std::string Address::ToString() const { return "?"; }
std::vector<Address> Resolve(const std::string&, std::uint16_t, Family, std::string* error) {
  Fail(error);
  return {};
}
// No descriptor is ever opened in this build, so there is nothing to release and the default moves
// suffice.
UdpSocket::~UdpSocket() = default;
UdpSocket::UdpSocket(UdpSocket&&) noexcept = default;
UdpSocket& UdpSocket::operator=(UdpSocket&&) noexcept = default;
bool UdpSocket::Open(Family, std::string* error) { return Fail(error); }
bool UdpSocket::Connect(const Address&, std::string* error) { return Fail(error); }
bool UdpSocket::SetReceiveTimeout(std::chrono::milliseconds, std::string* error) { return Fail(error); }
bool UdpSocket::Send(std::span<const std::uint8_t>, std::string* error) { return Fail(error); }
std::optional<std::size_t> UdpSocket::Receive(std::span<std::uint8_t>, std::string* error) {
  Fail(error);
  return std::nullopt;
}
void UdpSocket::Close() {}

#else

namespace {
// Returns false so that a failing call can be reported and returned in one expression.
bool SystemError(std::string* error, const char* what) {
  if (error) *error = std::string(what) + ": " + std::strerror(errno);
  return false;
}

int ToAf(Family f) { return f == Family::IPv4 ? AF_INET : f == Family::IPv6 ? AF_INET6 : AF_UNSPEC; }
}  // namespace

std::string Address::ToString() const {
  char host[INET6_ADDRSTRLEN] = "?";
  // The size is checked before copying, and the bytes are copied into a real structure because the
  // vector's storage is only a run of bytes.
  if (family == Family::IPv4 && raw.size() >= sizeof(sockaddr_in)) {
    sockaddr_in a{};
    std::memcpy(&a, raw.data(), sizeof a);
    inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(a.sin_port));
  }
  if (family == Family::IPv6 && raw.size() >= sizeof(sockaddr_in6)) {
    sockaddr_in6 a{};
    std::memcpy(&a, raw.data(), sizeof a);
    inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
    // The brackets keep the port's colon apart from those inside an IPv6 address.
    return "[" + std::string(host) + "]:" + std::to_string(ntohs(a.sin6_port));
  }
  return "?";
}

std::vector<Address> Resolve(const std::string& host, std::uint16_t port, Family family, std::string* error) {
  addrinfo hints{};
  hints.ai_family = ToAf(family);
  // Naming the socket type keeps the resolver from listing the same address once for each type.
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // The resolver has its own error codes; only EAI_SYSTEM means that the reason is in errno.
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    if (error)
      *error = "cannot resolve " + host + ": " + (rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc));
    return {};
  }
  std::vector<Address> out;
  for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
    // Address can describe only these two families, so others are skipped.
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    Address a;
    a.family = ai->ai_family == AF_INET ? Family::IPv4 : Family::IPv6;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(ai->ai_addr);
    // Copied out, because the list and the addresses in it are released below.
    a.raw.assign(bytes, bytes + ai->ai_addrlen);
    out.push_back(std::move(a));
  }
  freeaddrinfo(found);
  // A successful look-up can still leave nothing after the filter, and an empty result must carry
  // a reason.
  if (out.empty() && error) *error = "no address for " + host;
  return out;
}

UdpSocket::~UdpSocket() { Close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_), timeout_(other.timeout_) {
  // The source gives up the descriptor, so its destructor does not close the one now held here.
  other.fd_ = -1;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  // Moving onto itself must not close the descriptor it is about to keep.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    timeout_ = other.timeout_;
    other.fd_ = -1;
  }
  return *this;
}

bool UdpSocket::Open(Family family, std::string* error) {
  // Opening again replaces the old socket instead of leaking its descriptor.
  Close();
  // Any suits a look-up, but a socket is created for one definite family.
  if (family == Family::Any) {
    if (error) *error = "a socket needs an address family";
    return false;
  }
  // Close-on-exec keeps the descriptor from passing to a program started later.
  fd_ = ::socket(ToAf(family), SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  return fd_ >= 0 || SystemError(error, "socket");
}

bool UdpSocket::Connect(const Address& peer, std::string* error) {
  // For UDP this sends nothing: it fixes the peer for send and recv, and lets a port-unreachable
  // answer come back as ECONNREFUSED.
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(peer.raw.data()),
                static_cast<socklen_t>(peer.raw.size())) != 0)
    return SystemError(error, ("connect to " + peer.ToString()).c_str());
  return true;
}

bool UdpSocket::SetReceiveTimeout(std::chrono::milliseconds timeout, std::string* error) {
  // A zero timeval would mean "wait for ever".
  const auto ms = std::max<std::int64_t>(1, timeout.count());
  timeval tv{};
  // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
    return SystemError(error, "receive time-out");
  // Stored only once the system has accepted it, and after the raise to 1 ms, so the time-out
  // message quotes the value in force.
  timeout_ = std::chrono::milliseconds(ms);
  return true;
}

bool UdpSocket::Send(std::span<const std::uint8_t> data, std::string* error) {
  // MSG_NOSIGNAL asks for an error return rather than a SIGPIPE signal.
  const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
  if (n < 0) return SystemError(error, "send");
  if (static_cast<std::size_t>(n) != data.size()) {
    if (error) *error = "send: the datagram went out short";
    return false;
  }
  return true;
}

std::optional<std::size_t> UdpSocket::Receive(std::span<std::uint8_t> buffer, std::string* error) {
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    // Zero is a valid result here: an empty datagram, not the end of a stream.
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal interrupted the wait; trying again starts the full time-out afresh.
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (error) *error = "no reply within " + std::to_string(timeout_.count()) + " ms";
    } else if (errno == ECONNREFUSED) {
      if (error) *error = "refused: nothing answers on that port";
    } else {
      SystemError(error, "receive");
    }
    return std::nullopt;
  }
}

void UdpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Reset so that a second Close, or the destructor after it, does nothing.
  fd_ = -1;
}

#endif

}  // namespace vx::net
