// The message box and the yes/no question.
#include "tui/Tui.h"

#include <optional>
#include <string>

namespace tw {

namespace {

// Paints the choice line "Yes  No" around the middle column m for the answer.
void ShowChoice(int row, int m, bool answer) {
    // The highlight is two colours for each word, one for its first letter and one for the rest.
    // With m the column of the "e" in Yes, the Yes part covers m - 2 to m + 2 and the No part m +
    // 3 to m + 6, including the blanks around them.
    int yesKey = answer ? Scheme.ChoiceOnKeyColour : Scheme.ChoiceOffKeyColour;
    int yesRest = answer ? Scheme.ChoiceOnColour : Scheme.ChoiceOffColour;
    int noKey = answer ? Scheme.ChoiceOffKeyColour : Scheme.ChoiceOnKeyColour;
    int noRest = answer ? Scheme.ChoiceOffColour : Scheme.ChoiceOnColour;
    ColourRect(row, m - 2, 1, 2, yesKey);
    ColourRect(row, m, 1, 3, yesRest);
    ColourRect(row, m + 3, 1, 2, noKey);
    ColourRect(row, m + 5, 1, 2, noRest);
}

}  // namespace

void ShowMessage(int row, int col, int colour, std::string_view text, Message mode, Help helpTopic,
                 std::string_view title) {
    // 76 characters plus 4 columns of frame fill the 80 columns exactly.
    text = text.substr(0, 76);
    title = title.substr(0, 70);
    int length = static_cast<int>(text.size());

    // The box ends at col + length + 3. With 40 characters at column 50 that is 93, so it moves to
    // column 37 and ends at 80.
    if (col + length + 3 > 80) col = 77 - length;
    if (row + 2 > 25) row = 23;
    // The saved area is one row and one column larger than the frame, to take in the shadow.
    // DrawOnly saves nothing and returns before PopWindow, so its box stays on the screen.
    if (mode == Message::WaitForOk) PushWindow(row, col, 4, length + 5);

    int textAttr = ColourOf(colour, 15);
    FrameBox(row, col, 3, length + 4, Frame::HalfBlock, ColourOf(colour, colour + 8), textAttr, Scheme.ShadowColour, textAttr, title);
    WriteAt(row + 1, col + 2, textAttr, text);

    if (mode == Message::DrawOnly) return;
    Beep(220, 50);
    WaitToClose(helpTopic, Rect{row, col, 3, length + 4}, Legend::MessageOk, KeyList({Key::Esc}), nullptr,
                Closing{Key::Esc});
    PopWindow();
}

void WaitToClose(Help helpTopic, const Rect& box, Legend legend, const std::string& keys, void (*onKey)(uint8_t),
                 Closing closing) {
    // Created only when the demonstration may not answer, and kept outside the loop so that it
    // lasts until the function returns.
    std::optional<PlayerAnswers> person;
    if (!closing.demoAnswers) person.emplace();
    for (;;) {
        Input in = WaitKey(helpTopic, legend, false, keys);
        // A demonstration's own answer, Enter, closes whatever the closing key.
        if (in.IsKey(closing.key) || in.LeftClickIn(box) ||
            (closing.demoAnswers && Options.DemoMode && in.IsKey(Key::Enter)))
            return;
        // Input that does not close the box goes to the caller's handler, if there is one, and the
        // wait goes on.
        if (onKey != nullptr) onKey(in.key);
    }
}

void AskYesNo(int row, int col, std::string_view question, bool defaultAnswer, bool& answer) {
    question = question.substr(0, 60);
    int length = static_cast<int>(question.size());

    if (col == CentreIt) col = CentreCol(length + 5);
    PushWindow(row, col, 5, length + 5);
    int m = col + length / 2;
    // The caller's variable is written at once and again with each choice, so it holds the final
    // answer only after the return.
    answer = defaultAnswer;

    FrameBox(row, col, 4, length + 4, Frame::Double, Scheme.QuestionFrameColour, Scheme.QuestionTextColour, Scheme.ShadowColour,
             Scheme.QuestionTextColour, "");
    WriteAt(row + 1, col + 2, Scheme.QuestionTextColour, question);
    WriteAt(row + 2, m - 1, Scheme.QuestionTextColour, "Yes  No");
    ShowChoice(row + 2, m, answer);

    const std::string keys = KeyList({'Y', 'N', 'y', 'n', Key::Enter, Key::Left, Key::Right});
    uint8_t key = 0;
    for (;;) {
        Input in = WaitKey(Help::YesNo, Legend::YesNo, false, keys);
        key = UpCase(in.key);
        // A click becomes the letter it stands for, so it is handled like a typed one; the two
        // areas are the same columns that ShowChoice colours.
        if (in.LeftClickIn(row + 2, m - 2, 1, 5)) key = 'Y';
        if (in.LeftClickIn(row + 2, m + 3, 1, 4)) key = 'N';
        if (key == Key::Left || key == '4' || key == 'Y') answer = true;
        if (key == Key::Right || key == '6' || key == 'N') answer = false;
        ShowChoice(row + 2, m, answer);
        // The arrows only move the highlight, Y and N choose and finish, and Enter accepts what is
        // highlighted, which is the default if nothing was moved.
        if (key == 'Y' || key == 'N' || key == Key::Enter) break;
    }

    // Let the typed or clicked answer be seen highlighted, fast mode or not.
    if (key != Key::Enter) Machine().Delay(100);
    PopWindow();
}

}  // namespace tw
