// The colour scheme: every attribute the game draws with, in colour or in
// the monochrome scheme, and the two small hardware routines that follow it.
#include "tui/Tui.h"

namespace tw {

// Packs a background and a foreground into one attribute byte, and fills Scheme with the
// attributes made that way. SetBorder, Pace and Beep pass their work to the machine only if the
// options allow it. Scheme holds finished bytes, so MonoScheme must be set before SetupColours
// runs, and a later change needs another run.
uint8_t ColourOf(int background, int foreground) {
    int bg = background & 0xFF;
    int fg = foreground & 0xFF;
    if (!Options.MonoScheme) {
        // ColourOf(4, 30) becomes foreground 14 on background 12, giving 0xCE: the added 8 sets
        // the blink bit.
        if (fg > 15) {  // a foreground above 15 asks for blinking
            fg -= 16;
            bg += 8;
        }
        return static_cast<uint8_t>(bg * 16 + fg);
    }
    // In monochrome, backgrounds 3 and 7 turn into reverse video, and the others into black.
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
    Scheme.BackdropBg = 5;
    Scheme.DoorBg = 4;
    Scheme.ErrorBg = 7;
    Scheme.QuestionBg = 7;
    Scheme.HelpBg = 7;
    Scheme.ScoresBg = 7;
    Scheme.TopTenBg = 3;

    Scheme.BackdropColour = ColourOf(Scheme.BackdropBg, 15);
    Scheme.BoardColour = ColourOf(1, 9);
    Scheme.SlotColour = ColourOf(0, 9);
    Scheme.FarewellColour = ColourOf(0, 15);
    Scheme.DoorColour = ColourOf(Scheme.DoorBg, 7);
    Scheme.DigitColour = ColourOf(Scheme.DoorBg, 15);
    Scheme.DigitDownColour = ColourOf(Scheme.DoorBg, 7);
    Scheme.DigitDimColour = ColourOf(Scheme.DoorBg, 8);
    Scheme.LegendKeyColour = ColourOf(7, 0);
    Scheme.LegendTextColour = ColourOf(7, 6);
    Scheme.ScoresFrameColour = ColourOf(Scheme.ScoresBg, 15);
    Scheme.ScoresTextColour = ColourOf(Scheme.ScoresBg, 0);
    Scheme.TopTenFrameColour = ColourOf(Scheme.TopTenBg, 15);
    Scheme.TopTenTextColour = ColourOf(Scheme.TopTenBg, 0);
    Scheme.ChoiceOnKeyColour = ColourOf(0, 15);
    Scheme.ChoiceOnColour = ColourOf(0, 14);
    Scheme.ChoiceOffKeyColour = ColourOf(Scheme.QuestionBg, 15);
    Scheme.ChoiceOffColour = ColourOf(Scheme.QuestionBg, 14);
    Scheme.QuestionFrameColour = ColourOf(Scheme.QuestionBg, 8);
    Scheme.QuestionTextColour = ColourOf(Scheme.QuestionBg, 1);
    Scheme.HelpFrameColour = ColourOf(Scheme.HelpBg, 14);
    Scheme.HelpTextColour = ColourOf(Scheme.HelpBg, 0);
    // Monochrome needs 7 here, since 8 would come out as 0x0F, a bright shadow.
    Scheme.ShadowColour = ColourOf(0, Options.MonoScheme ? 7 : 8);
}

void SetBorder(int colour) {
    if (!Options.MonoScheme) Machine().SetBorder(colour);
}

void Pace(int ms) {
    if (!Options.FastMode) Machine().Delay(ms);
}

// The delay holds the tone until Silence ends it; with sound off, the wait is skipped too.
void Beep(int hz, int ms) {
    if (!Options.SoundOn) return;
    Machine().Tone(hz);
    Machine().Delay(ms);
    Machine().Silence();
}

}  // namespace tw
