// The page "game": one game with its league, season and matchday, the two teams, the result,
// the date, stadium, spectators and referee, and its goals in minute order. It reads the
// parameter "id" as a leading integer (missing: 0). The viewer covers the whole client area.
//
// A game without a second result text (resultp) gets a form with one select per team for 0 to
// 15 goals. Its submission, the target "saveresult?teamhgoals=H&teamggoals=G", stores "H:G" as
// the result of the game the page was opened for and goes back to the previous page, whether or
// not the store succeeded. The two values come from outside and reach the statement only as
// integers. Every other target is navigated to unchanged. A stored result also brings the
// standings of its league's season up to date from the game's matchday on, in the same
// transaction (see league/table_recompute.h).
#pragma once

#include <string>

#include "platform/win_types.h"

class CGamePage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  // The game the page was last opened for; a save writes to it.
  int GameId() const { return gameId_; }

 private:
  void OnHotspot(const std::wstring& target);
  void SaveResult(int home, int guest) const;
  void ShowGame();

  HWND viewer_ = nullptr;
  int gameId_ = 0;
};

// Splits a result text "H:G" into its two numbers: false, both unchanged, for an empty text;
// otherwise home is the text's leading integer, and guest the leading integer after the first
// ':' when at least one character follows it (else guest is unchanged).
bool ParseResult(const std::wstring& text, int& home, int& guest);
