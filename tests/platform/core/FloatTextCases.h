#pragma once
// Floats and the text std::to_chars gives for them natively; the web build checks its own
// results against the same table.
#include <cstdint>

namespace vx::test {

struct FloatTextCase {
  std::uint32_t bits;  // the float, exactly
  const char* text;
};

inline constexpr FloatTextCase kFloatTextCases[] = {
    {0x00000000u, "0"},
    {0x80000000u, "-0"},
    {0x3f800000u, "1"},
    {0x3f99999au, "1.2"},
    {0xbf99999au, "-1.2"},
    {0x3dcccccdu, "0.1"},
    {0x40a147aeu, "5.04"},
    {0x42c80000u, "100"},
    {0x49742400u, "1e+06"},
    {0x4974240au, "1000000.6"},
    {0x4b189680u, "1e+07"},
    {0x4b18967fu, "9999999"},
    {0x3727c5acu, "1e-05"},
    {0x38d1b717u, "1e-04"},
    {0x3a83126fu, "0.001"},
    {0x3a9d4952u, "0.0012"},
    {0x7f7fffffu, "3.4028235e+38"},
    {0x00800000u, "1.1754944e-38"},
    {0x00000001u, "1e-45"},
    {0x3eaaaaabu, "0.33333334"},
    {0x4cbebc20u, "1e+08"},
    {0x47c35000u, "1e+05"},
    {0x7f800000u, "inf"},
    {0xff800000u, "-inf"},
    {0x7fc00000u, "nan"},
};

}  // namespace vx::test
