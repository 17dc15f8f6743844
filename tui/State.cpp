/*
 * Defines the one shared instance of each interface state record.
 */
#include "tui/State.h"

namespace tw {

OptionFlags Options;
SeatTable Table;
ColourScheme Scheme;
WindowStack Windows;
InputState Inputs;
ProgramTexts Texts;

}  // namespace tw
