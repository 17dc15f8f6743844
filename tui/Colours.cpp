// The colour scheme: every attribute the game draws with, in colour or in
// the monochrome scheme, and the two small hardware routines that follow it.
#include "tui/Tui.h"

namespace tw {

uint8_t ColourOf(int background, int foreground) {
    int bg = background & 0xFF;
    int fg = foreground & 0xFF;
    if (!G.Options.MonoScheme) {
        if (fg > 15) {  // a foreground above 15 asks for blinking
            fg -= 16;
            bg += 8;
        }
        return static_cast<uint8_t>(bg * 16 + fg);
    }
    if (bg == 3 || bg == 7) {
        if (fg <= 15) return 0x70;
        if (fg <= 32) return 0xF0;
        return static_cast<uint8_t>(0x70 + fg);
    }
    if (fg <= 7) return 0x07;
    if (fg <= 15) return 0x0F;
    if (fg <= 23) return 0x87;
    if (fg <= 32) return 0x8F;
    return static_cast<uint8_t>(fg);
}

void SetupColours() {
    G.BackdropBg = 5;
    G.DoorBg = 4;
    G.ErrorBg = 7;
    G.QuestionBg = 7;
    G.HelpBg = 7;
    G.ScoresBg = 7;
    G.TopTenBg = 3;

    G.BackdropColour = ColourOf(G.BackdropBg, 15);
    G.BoardColour = ColourOf(1, 9);
    G.SlotColour = ColourOf(0, 9);
    G.FarewellColour = ColourOf(0, 15);
    G.DoorColour = ColourOf(G.DoorBg, 7);
    G.DigitColour = ColourOf(G.DoorBg, 15);
    G.DigitDownColour = ColourOf(G.DoorBg, 7);
    G.DigitDimColour = ColourOf(G.DoorBg, 8);
    G.LegendKeyColour = ColourOf(7, 0);
    G.LegendTextColour = ColourOf(7, 6);
    G.ScoresFrameColour = ColourOf(G.ScoresBg, 15);
    G.ScoresTextColour = ColourOf(G.ScoresBg, 0);
    G.TopTenFrameColour = ColourOf(G.TopTenBg, 15);
    G.TopTenTextColour = ColourOf(G.TopTenBg, 0);
    G.ChoiceOnKeyColour = ColourOf(0, 15);
    G.ChoiceOnColour = ColourOf(0, 14);
    G.ChoiceOffKeyColour = ColourOf(G.QuestionBg, 15);
    G.ChoiceOffColour = ColourOf(G.QuestionBg, 14);
    G.QuestionFrameColour = ColourOf(G.QuestionBg, 8);
    G.QuestionTextColour = ColourOf(G.QuestionBg, 1);
    G.HelpFrameColour = ColourOf(G.HelpBg, 14);
    G.HelpTextColour = ColourOf(G.HelpBg, 0);

    static constexpr int SeatColours[8] = {0, 10, 12, 11, 13, 14, 9, 8};
    if (G.Options.MonoScheme) {
        G.ShadowColour = ColourOf(0, 7);
        for (int p = 1; p <= 7; ++p) G.Seats[static_cast<size_t>(p)].Colour = 14;
    } else {
        G.ShadowColour = ColourOf(0, 8);
        for (int p = 1; p <= 7; ++p) G.Seats[static_cast<size_t>(p)].Colour = SeatColours[p];
    }
}

void SetBorder(int colour) {
    if (!G.Options.MonoScheme) Machine().SetBorder(colour);
}

void Pace(int ms) {
    if (!G.Options.FastMode) Machine().Delay(ms);
}

void Beep(int hz, int ms) {
    if (!G.Options.SoundOn) return;
    Machine().Tone(hz);
    Machine().Delay(ms);
    Machine().Silence();
}

}  // namespace tw
