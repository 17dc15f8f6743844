/*
 * Defines the shared state records, which start with their declared defaults.
 */
#include "tui/State.h"

namespace tw {

OptionFlags Options;
SeatTable Table;
ScreenLayout Layout;
ColourScheme Scheme;
WindowStack Windows;
InputState Inputs;
ProgramTexts Texts;

}  // namespace tw
