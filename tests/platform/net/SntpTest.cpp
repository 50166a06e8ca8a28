// The time reply parser and the timestamp eras, on bytes made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "platform/net/Sntp.h"

namespace vx::net {
namespace {

// Formats a time with its milliseconds, so a wrong fraction shows up in the compared string as
// well as a wrong second.
std::string Text(DateTime t) {
  // Rounding down instead of toward zero keeps the remainder between 0 and 999 for times before
  // 1970 too, such as the 1968 case.
  const auto ms = (t - std::chrono::floor<std::chrono::seconds>(t)).count();
  // Adding 1000 and dropping the first digit pads to three places: 5 becomes "1005", then "005".
  return FormatDateTime(t) + "." + std::to_string(1000 + ms).substr(1);
}

TEST(NtpTimestamps, CountFromTheEraTheirTopBitSays) {
  // The top bit set: era 0, from 1900. The top bit clear: era 1, from 2036-02-07 06:28:16.
  EXPECT_EQ(Text(NtpToDateTime({0x80000000u, 0})), "1968-01-20 03:14:08.000");
  // The fraction counts in units of 1/2^32 s, so 0x80000000 is half a second.
  EXPECT_EQ(Text(NtpToDateTime({0xFFFFFFFFu, 0x80000000u})), "2036-02-07 06:28:15.500");
  EXPECT_EQ(Text(NtpToDateTime({0, 0})), "2036-02-07 06:28:16.000");
  EXPECT_EQ(Text(NtpToDateTime({1, 0x80000000u})), "2036-02-07 06:28:17.500");
  // 2026-12-24 00:00:00 UTC, and the fraction truncated to the millisecond.
  EXPECT_EQ(Text(NtpToDateTime({4007059200u, 0xFFFFFFFFu})), "2026-12-24 00:00:00.999");
  // The dates lie on both sides of the era change, two of them one second apart.
  for (const char* t : {"1999-12-31 23:59:59", "2026-06-01 12:00:00", "2036-02-07 06:28:15",
                        "2036-02-07 06:28:16", "2090-01-01 00:00:00"}) {
    // 123 ms has no exact 32-bit fraction: 0.123 * 2^32 is 528280977.4. Cut to 528280977 it would
    // read back as 122 ms, since reading truncates, so the round trip holds only if the two
    // conversions make up for that.
    const DateTime d = *ParseDateTime(t) + std::chrono::milliseconds(123);
    EXPECT_EQ(NtpToDateTime(DateTimeToNtp(d)), d) << t;
  }
}

// The eight bytes all differ, so a swapped byte or half cannot pass unnoticed.
constexpr NtpTimestamp kSent{0xEB3C1234u, 0x5678ABCDu};
// 250 ms is exactly a quarter of 2^32, so this time survives the conversion without rounding.
const DateTime kServerTime = *ParseDateTime("2026-12-24 08:00:00") + std::chrono::milliseconds(250);

// Builds a fresh 48-byte reply that the parser accepts; tests then change single fields, so a
// refusal can be put down to that one change.
std::vector<std::uint8_t> GoodReply() {
  std::vector<std::uint8_t> r(48, 0);
  r[0] = (0 << 6) | (4 << 3) | 4;  // no leap warning, version 4, server
  r[1] = 2;                        // stratum
  auto put = [&](std::size_t at, NtpTimestamp t) {
    for (int i = 0; i < 4; ++i) {
      // Most significant byte first: with kSent at 24, r[24] is 0xEB and r[27] is 0x34, then the
      // fraction starts at r[28] with 0x56.
      r[at + i] = static_cast<std::uint8_t>(t.seconds >> (24 - 8 * i));
      r[at + 4 + i] = static_cast<std::uint8_t>(t.fraction >> (24 - 8 * i));
    }
  };
  put(24, kSent);                       // origin: our transmit time echoed
  put(32, DateTimeToNtp(kServerTime));  // receive
  put(40, DateTimeToNtp(kServerTime));  // transmit
  return r;
}

TEST(SntpReply, AValidReplyGivesTheServersTransmitTime) {
  std::string error;
  auto r = GoodReply();
  EXPECT_EQ(ParseSntpReply(r, kSent, &error), kServerTime) << error;
  r[0] = (1 << 6) | (3 << 3) | 4;  // a leap second announced, version 3: still fine
  r.resize(68, 0xAB);              // with a key id and digest after the header
  EXPECT_EQ(ParseSntpReply(r, kSent, &error), kServerTime) << error;
  r[1] = 15;  // the last synchronised stratum
  EXPECT_EQ(ParseSntpReply(r, kSent, &error), kServerTime) << error;
  // 33 years from our clock (kSent is in 2025) is still this era.
  const DateTime far = *ParseDateTime("2058-06-01 00:00:00");
  const NtpTimestamp t = DateTimeToNtp(far);
  // Only the transmit field changes; the receive time at 32 stays in 2026, so a result of 2058
  // must come from bytes 40 to 47.
  for (int i = 0; i < 4; ++i) {
    r[40 + i] = static_cast<std::uint8_t>(t.seconds >> (24 - 8 * i));
    r[44 + i] = static_cast<std::uint8_t>(t.fraction >> (24 - 8 * i));
  }
  EXPECT_EQ(ParseSntpReply(r, kSent, &error), far) << error;
}

// One way to spoil a good reply. The name becomes part of the test's name, so it must be unique
// and alphanumeric; spoil is a plain function pointer, so its lambdas cannot capture; reason need
// only be a part of the error text.
struct BadReply {
  const char* name;
  void (*spoil)(std::vector<std::uint8_t>&);
  const char* reason;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const BadReply& b, std::ostream* os) { *os << b.name; }

class SntpBadReply : public ::testing::TestWithParam<BadReply> {};

TEST_P(SntpBadReply, IsRefusedWithItsReason) {
  auto r = GoodReply();
  GetParam().spoil(r);
  std::string error;
  EXPECT_FALSE(ParseSntpReply(r, kSent, &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Each, SntpBadReply,
    ::testing::Values(
        BadReply{"Empty", [](auto& r) { r.clear(); }, "0 bytes"},
        BadReply{"Short", [](auto& r) { r.resize(47); }, "47 bytes"},
        BadReply{"Unsynchronised", [](auto& r) { r[0] = (3 << 6) | (4 << 3) | 4; }, "not synchronised"},
        BadReply{"Version2", [](auto& r) { r[0] = (2 << 3) | 4; }, "version 2"},
        BadReply{"Version5", [](auto& r) { r[0] = (5 << 3) | 4; }, "version 5"},
        BadReply{"ClientMode", [](auto& r) { r[0] = (4 << 3) | 3; }, "mode 3"},
        BadReply{"BroadcastMode", [](auto& r) { r[0] = (4 << 3) | 5; }, "mode 5"},
        BadReply{"KissOfDeath",
                 [](auto& r) {
                   // With stratum 0, bytes 12 to 15 hold a four-letter code, which the error must
                   // quote.
                   r[1] = 0;
                   r[12] = 'R', r[13] = 'A', r[14] = 'T', r[15] = 'E';
                 },
                 "refused (stratum 0, code \"RATE\")"},
        BadReply{"Stratum16", [](auto& r) { r[1] = 16; }, "stratum 16"},
        BadReply{"OriginMissing", [](auto& r) { std::fill(r.begin() + 24, r.begin() + 32, 0); },
                 "origin differs"},
        BadReply{"OriginOffByOne", [](auto& r) { r[31] ^= 1; }, "origin differs"},
        BadReply{"NoTransmitTime", [](auto& r) { std::fill(r.begin() + 40, r.begin() + 48, 0); },
                 "no transmit time"},
        // The two ends of the window the 32-bit seconds cover, far from a clock in 2025.
        BadReply{"TransmitIn1968", [](auto& r) { r[40] = 0x80, r[41] = r[42] = r[43] = 0; },
                 "transmit time 1968-01-20 03:14:08 is more than 34 years from this device's clock"},
        BadReply{"TransmitIn2104", [](auto& r) { r[40] = 0x7F, r[41] = r[42] = r[43] = 0xFF; },
                 "transmit time 2104-02-26 09:42:23"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SntpRequest, IsAVersion3ClientPacketCarryingOurTransmitTime) {
  const auto p = MakeSntpRequest(kSent);
  // 0x1B is 00 011 011 in bits: no leap warning, version 3, mode 3 (client).
  EXPECT_EQ(p[0], 0x1B);
  EXPECT_TRUE(std::all_of(p.begin() + 1, p.begin() + 40, [](std::uint8_t b) { return b == 0; }));
  const std::array<std::uint8_t, 8> transmit{0xEB, 0x3C, 0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD};
  // Reads eight bytes from offset 40. These are the bytes a server echoes at offset 24, where the
  // parser compares them with kSent.
  EXPECT_TRUE(std::equal(transmit.begin(), transmit.end(), p.begin() + 40));
}

}  // namespace
}  // namespace vx::net
