// The fixtures of a double round robin: every side meets every other once at home and once
// away. Sides are numbered from 0; a league maps them onto its own teams.
//
// The circle method: one side stays fixed and the others turn round it, so each side plays
// once a round, and home and away alternate as far as the method allows. The second half
// repeats the first round by round with home and guest changed over.
#pragma once

#include <vector>

struct Pairing {
  int home = 0;
  int guest = 0;
};

// 2 * (sides - 1) rounds of sides / 2 games each, for an even number of sides (2 or more);
// nothing for any other number.
std::vector<std::vector<Pairing>> DoubleRoundRobin(int sides);
