// Reading a season in the JSON form of the open football data: {"name": "League 2026/27",
// "matches": [{"round": "Matchday 1", "date": "2026-08-28", "time": "20:30", "team1": ...,
// "team2": ..., "score": {"ht": [1, 0], "ft": [5, 1]}}, ...]}, where "score" may also be a bare
// [home, guest] pair and is missing, null or {} for a game not played yet. A name that ends in
// one year ("Brasileiro Série A 2025") is a calendar-year season. The rounds are named as in the
// text files, a "stage" naming the split's round of a matchday ("Matchday 23" of "Playoffs -
// Championship"): play-off rounds, and rounds of a play-off "stage" (a match without a "round"
// goes by its "stage"), are left out (noted in leftOut), and so are, after the league's games, a
// cup's rounds and those of another stage ("Europa League, Round 1"), the play-offs for places;
// before them such a round is refused, and so is a score with extra time or penalties ("et", "p"),
// more than 99 goals a side, a team playing itself, a name with a control character or of more than
// 100 characters. Errors name the match by the line it starts on and its place in the list, from 1.
#pragma once

#include <string_view>

#include "sampledata/results_model.h"

// True when the text is of the JSON form (its first character other than a blank is '{').
bool IsJsonResults(std::string_view text);

// ResultGame::line holds the match's place in the list.
bool ReadJsonResults(std::string_view text, SeasonResults& results, ReadError& error);
