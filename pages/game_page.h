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
// transaction (see league/table_recompute.h), which is begun before anything is written: the
// result and its standings are stored together or not at all.
//
// A save the database cannot take (another program holds it past a wait of about two seconds,
// the file cannot be written, no space is left) is not made, and the page stays: it shows the
// game anew with the chosen goals and a translated line that says why, above the form. A value
// the result column refuses is not such a failure: the stored result stays and the page goes
// back, as with any save.
#pragma once

#include <chrono>
#include <string>

#include "platform/win_types.h"

enum class WriteFailure;

class CGamePage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  // The game the page was last opened for; a save writes to it.
  int GameId() const { return gameId_; }

  // How long a save waits for another program to give the database up; the window does not
  // answer meanwhile.
  static constexpr std::chrono::milliseconds kSaveWait{2000};

 private:
  // A save the page could not make: the goals chosen and why.
  struct Refusal {
    int home = 0;
    int guest = 0;
    WriteFailure why;
  };

  void OnHotspot(const std::wstring& target);
  // kNone when the result was stored, or refused by its column (nothing to tell the user).
  WriteFailure SaveResult(int home, int guest) const;
  void ShowGame(const Refusal* refusal = nullptr);

  HWND viewer_ = nullptr;
  int gameId_ = 0;
};

// Splits a result text "H:G" into its two numbers: false, both unchanged, for an empty text;
// otherwise home is the text's leading integer, and guest the leading integer after the first
// ':' when at least one character follows it (else guest is unchanged).
bool ParseResult(const std::wstring& text, int& home, int& guest);
