// The message box and the yes/no question.
#include "tui/Tui.h"

#include <string>

namespace tw {

namespace {

uint8_t UpCase(uint8_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 32) : key; }

// Paints the choice line "Yes  No" around the middle column m for the answer.
void ShowChoice(int row, int m, bool answer) {
    int yesKey = answer ? G.ChoiceOnKeyColour : G.ChoiceOffKeyColour;
    int yesRest = answer ? G.ChoiceOnColour : G.ChoiceOffColour;
    int noKey = answer ? G.ChoiceOffKeyColour : G.ChoiceOnKeyColour;
    int noRest = answer ? G.ChoiceOffColour : G.ChoiceOnColour;
    ColourRect(row, m - 2, 1, 2, yesKey);
    ColourRect(row, m, 1, 3, yesRest);
    ColourRect(row, m + 3, 1, 2, noKey);
    ColourRect(row, m + 5, 1, 2, noRest);
}

}  // namespace

void ShowMessage(int row, int col, int colour, std::string_view text, int mode, int helpTopic,
                 std::string_view title) {
    text = text.substr(0, 76);
    title = title.substr(0, 70);
    int length = static_cast<int>(text.size());

    if (col + length + 3 > 80) col = 77 - length;
    if (row + 2 > 25) row = 23;
    if (mode == 1) PushWindow(row, col, 4, length + 5);

    int textAttr = ColourOf(colour, 15);
    FrameBox(row, col, 3, length + 4, 5, ColourOf(colour, colour + 8), textAttr, G.ShadowColour, textAttr, title);
    WriteAt(row + 1, col + 2, textAttr, text);

    if (mode != 1) return;
    Beep(220, 50);
    do {
        WaitKey(helpTopic, 90, false, KeyList({Key::Esc}));
        if (G.MousePresent && G.MouseButtons == 1 && MouseIn(row, col, 3, length + 4)) G.LastKey = Key::Esc;
        // Demonstration mode answers every wait with Enter: here that is OK.
        if (G.Options.DemoMode && G.LastKey == Key::Enter) G.LastKey = Key::Esc;
        if (G.LastKey != Key::Esc) G.LastKey = 0;  // not to be returned again by a demonstration wait
    } while (G.LastKey != Key::Esc);
    G.LastKey = 0;
    PopWindow();
}

void AskYesNo(int row, int col, std::string_view question, bool defaultAnswer, bool& answer) {
    question = question.substr(0, 60);
    int length = static_cast<int>(question.size());

    if (col == 99) col = CentreCol(length + 5);
    PushWindow(row, col, 5, length + 5);
    int m = col + length / 2;
    answer = defaultAnswer;

    FrameBox(row, col, 4, length + 4, 2, G.QuestionFrameColour, G.QuestionTextColour, G.ShadowColour,
             G.QuestionTextColour, "");
    WriteAt(row + 1, col + 2, G.QuestionTextColour, question);
    WriteAt(row + 2, m - 1, G.QuestionTextColour, "Yes  No");
    ShowChoice(row + 2, m, answer);

    const std::string keys = KeyList({'Y', 'N', 'y', 'n', Key::Enter, Key::Left, Key::Right});
    for (;;) {
        WaitKey(10, 91, false, keys);
        if (G.MouseButtons == 1) {
            if (MouseIn(row + 2, m - 2, 1, 5)) G.LastKey = 'Y';
            if (MouseIn(row + 2, m + 3, 1, 4)) G.LastKey = 'N';
        }
        uint8_t key = UpCase(G.LastKey);
        if (G.LastKey == Key::Left || G.LastKey == '4' || key == 'Y') answer = true;
        if (G.LastKey == Key::Right || G.LastKey == '6' || key == 'N') answer = false;
        ShowChoice(row + 2, m, answer);
        if (key == 'Y' || key == 'N' || G.LastKey == Key::Enter) break;
        // In demonstration mode a wait entered with a key still set returns
        // it at once: a key that does not answer must not be seen again.
        G.LastKey = 0;
    }

    ShowChoice(row + 2, m, answer);
    // Let the typed or clicked answer be seen highlighted, fast mode or not.
    if (G.LastKey != Key::Enter) Machine().Delay(100);
    PopWindow();
    G.LastKey = 0;
}

}  // namespace tw
