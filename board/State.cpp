#include "board/Board.h"

namespace tw {

BoardState Board;

}  // namespace tw
