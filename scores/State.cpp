#include "scores/Scores.h"

namespace tw {

ScoreKeeping Scores;

}  // namespace tw
