// The rules and turns: door combinations, the dice roll, a person's turn, the
// computer's turn and the scoring at the end of a turn.
#pragma once

#include "board/Board.h"
#include "scores/Scores.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// ---- Door row model and combinations -----------------------------------------
// For each total 2..12, every set of distinct doors in search order, each set
// written as its digits in descending order.
const std::array<std::vector<std::string>, 13>& ComboTable();
std::string FindUsableCombo();

// ---- Dice roll ----------------------------------------------------------------
extern const DiceSet PipFaces;
extern const DiceSet NumeralFaces;
void RollDice();
void DrawDie(int row, int col, int face, int dieAttr, int edgeAttr, int shadowAttr);
void RattleTone();

// ---- Human player's turn ---------------------------------------------------------
void HumanTurn(int top, int left);
void NextPlayerPrompt();
void ShowRollPrompt();
void CantUseRoll(int row, int col);
// The door cursor on door d of the board at (r, c).
void ShowDoorCursor(int r, int c, int d);
void HideDoorCursor(int r, int c, int d);

// ---- Computer player's turn ------------------------------------------------------
void ComputerTurn(int top, int left);
// The rest of a person's turn played as the computer plays; rolled: the dice
// show a roll of this turn not used yet.
void FinishTurnAsComputer(int top, int left, int shutCount, bool rolled);

// ---- End-of-turn scoring ------------------------------------------------------
void ScoreTurn(int top, int left);
void AddPoints(int count, int step);
void PerfectRound(int top, int left);

}  // namespace tw
