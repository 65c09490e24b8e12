// A fixed pseudo-random sequence (splitmix64): the same draws from the same seed on every
// machine, which the standard library's engines and distributions do not promise. For data that
// must come out byte for byte the same: the demo league, the benchmarks' seasons.
#pragma once

#include <cstdint>

class FixedDraws {
 public:
  explicit FixedDraws(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1, for n > 0.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // A fraction in [0, 1) with 53 bits.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t state_;
};
