#include "sampledata/round_robin.h"

#include <cstddef>
#include <utility>

std::vector<std::vector<Pairing>> DoubleRoundRobin(int sides) {
  if (sides < 2 || sides % 2 != 0) return {};
  const int n = sides;
  std::vector<std::vector<Pairing>> rounds;
  for (int round = 0; round < n - 1; ++round) {
    std::vector<Pairing> games;
    for (int i = 0; i < n / 2; ++i) {
      const int a = i == 0 ? n - 1 : (round + i) % (n - 1);
      const int b = (round + n - 1 - i) % (n - 1);
      const bool swap = i == 0 ? round % 2 == 1 : i % 2 == 1;
      games.push_back(swap ? Pairing{b, a} : Pairing{a, b});
    }
    rounds.push_back(std::move(games));
  }
  for (int round = 0; round < n - 1; ++round) {
    std::vector<Pairing> games;
    for (const Pairing& game : rounds[static_cast<std::size_t>(round)])
      games.push_back({game.guest, game.home});
    rounds.push_back(std::move(games));
  }
  return rounds;
}
