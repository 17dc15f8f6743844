// The step routine behind the line editor's Left and Right keys.
#pragma once

namespace tw {

// Moves value by step when the result stays within low..high. At a bound it
// comes round (low + high - value) with wrap, or beeps without.
void StepWithin(int& value, int step, int low, int high, bool wrap);

}  // namespace tw
