#pragma once
#include <cstdint>

namespace vx {

// The shared, seedable generator (PCG32). Same seed, same sequence, on every backend.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Float in [min, max], both ends included.
  float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  float Value();
  // The whole generator state, to restore a run exactly where it was.
  struct State {
    std::uint64_t state = 0;
    std::uint64_t inc = 0;
  };
  State Save() const { return {state_, inc_}; }
  void Restore(State s) {
    state_ = s.state;
    inc_ = s.inc | 1u;  // the stream constant is odd by construction
  }

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace vx
