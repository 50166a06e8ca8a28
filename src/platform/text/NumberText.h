#pragma once
// Large numbers in a short form that keeps a label's width: in full up to 9,999, then with one
// decimal at most (12.5K, 500M, 2.1B), each language with its own decimal mark and unit words.
#include <array>
#include <string>

namespace vx {

struct ShortForms {
  std::string decimal = ".";
  // Thousands to quadrillions, each a pattern around the number {n}.
  std::array<std::string, 5> units{"{n}K", "{n}M", "{n}B", "{n}T", "{n}Q"};
};

std::string ShortNumber(long long n, const ShortForms& forms = {});

}  // namespace vx
