/*
 * Holds the shared board record and sets door flags by number, with doors counted from 1 to 9.
 */
#include "board/Board.h"

namespace tw {

BoardState Board;

void SetDoorUp(int d, bool up) { Board.DoorUp[d] = up; }

void SetDoorShut(int d, bool shut) { Board.DoorShut[d] = shut; }

void StandAllDoors() {
    for (int d = 1; d <= 9; ++d) {
        SetDoorUp(d, true);
        SetDoorShut(d, false);
    }
}

}  // namespace tw
