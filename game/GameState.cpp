#include "game/GameState.h"

namespace tw {

GameState G;

}  // namespace tw
