// The message box and the yes/no question.
#include "tui/Tui.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tw {

namespace {

// Paints the choice line "Yes  No" around the middle column m for the answer.
void ShowChoice(int row, int m, bool answer) {
    int yesKey = answer ? Scheme.ChoiceOnKeyColour : Scheme.ChoiceOffKeyColour;
    int yesRest = answer ? Scheme.ChoiceOnColour : Scheme.ChoiceOffColour;
    int noKey = answer ? Scheme.ChoiceOffKeyColour : Scheme.ChoiceOnKeyColour;
    int noRest = answer ? Scheme.ChoiceOffColour : Scheme.ChoiceOnColour;
    // AskYesNo writes the Y at m - 1 and the N at m + 4, so each answer is coloured with a blank
    // on both sides: Yes over m - 2 to m + 2, No over m + 3 to m + 6.
    ColourRect({row, m - 2, 1, 2}, yesKey);
    ColourRect({row, m, 1, 3}, yesRest);
    ColourRect({row, m + 3, 1, 2}, noKey);
    ColourRect({row, m + 5, 1, 2}, noRest);
}

}  // namespace

Rect MessageBox(int row, int col, std::string_view text) {
    const int length = static_cast<int>(std::min<size_t>(text.size(), 76));
    // The box ends at column col + length + 3, so one that would pass column 80 is moved left
    // until it ends there. A 40-character text at column 50 would end at 93; it moves to column 37
    // and ends at 80.
    if (col + length + 3 > 80) col = 77 - length;
    if (row + 2 > 25) row = 23;
    return {row, col, 3, length + 4};
}

namespace {

// Draws the message in its box and returns the box.
Rect DrawMessage(int row, int col, int colour, std::string_view text, std::string_view title) {
    text = text.substr(0, 76);
    title = title.substr(0, 70);
    const Rect box = MessageBox(row, col, text);
    int textAttr = ColourOf(colour, 15);
    FrameBox(box, Frame::HalfBlock, ColourOf(colour, colour + 8), textAttr, Scheme.ShadowColour, textAttr, title);
    WriteAt(box.Row + 1, box.Col + 2, textAttr, text);
    return box;
}

}  // namespace

// DrawMessage works out the same rectangle from the same arguments, so it paints inside the area
// window_ was opened for. window_ is built from box_, which therefore has to be declared first in
// the class.
MessageWindow::MessageWindow(int row, int col, int colour, std::string_view text, std::string_view title)
    : box_(MessageBox(row, col, text)), window_(WithShadow(box_)) {
    DrawMessage(row, col, colour, text, title);
}

Rect ShowMessage(int row, int col, int colour, std::string_view text, Message mode, Help helpTopic,
                 std::string_view title) {
    // Drawn without an open window, the message stays on the screen after the return; the caller
    // gets its box.
    if (mode == Message::DrawOnly) return DrawMessage(row, col, colour, text, title);
    MessageWindow message(row, col, colour, text, title);
    Beep(220, 50);
    WaitToClose(helpTopic, message.Box(), Legend::MessageOk, nullptr, Closing{Key::Esc});
    return message.Box();
}

void WaitToClose(Help helpTopic, const Rect& box, Legend legend, void (*onKey)(uint8_t key, int screen), Closing closing) {
    std::optional<PlayerAnswers> person;
    // Holding this raises Inputs.PersonAnswering until the return, which stops DemoAnswers from
    // answering on account of demonstration mode alone.
    if (!closing.DemoAnswers) person.emplace();
    for (;;) {
        Input in = WaitKey(helpTopic, legend, false);
        // A demonstration's own answer, Enter, closes whatever the closing key.
        if (in.IsKey(closing.Key) || in.LeftClickIn(box) ||
            (closing.DemoAnswers && Options.DemoMode && in.IsKey(Key::Enter)))
            return;
        if (onKey != nullptr)
            onKey(in.GameKey(), in.Screen);
        else
            PassOnUnusedKey(in);
    }
}

void AskYesNo(int row, int col, std::string_view question, bool defaultAnswer, bool& answer) {
    question = question.substr(0, 60);
    int length = static_cast<int>(question.size());

    if (col == CentreIt) col = CentreCol(length + 5);
    const Rect box{row, col, 4, length + 4};
    OpenWindow window(WithShadow(box));
    // With col 20 and a 30-character question, m is 35: "Yes" starts at column 34 and "No" at 38.
    int m = col + length / 2;
    // Set before the loop, because Enter leaves the answer as it stands; the automatic Enter of a
    // demonstration thus takes the default.
    answer = defaultAnswer;

    FrameBox(box, Frame::Double, Scheme.QuestionFrameColour, Scheme.QuestionTextColour, Scheme.ShadowColour,
             Scheme.QuestionTextColour, "");
    WriteAt(row + 1, col + 2, Scheme.QuestionTextColour, question);
    WriteAt(row + 2, m - 1, Scheme.QuestionTextColour, "Yes  No");
    ShowChoice(row + 2, m, answer);

    uint8_t key = 0;
    for (;;) {
        Input in = WaitKey(Help::YesNo, Legend::YesNo, false);
        key = UpCase(in.GameKey());
        // The click areas are the two coloured areas of ShowChoice; a click counts as the typed
        // letter, so it also closes the question.
        if (in.LeftClickIn({row + 2, m - 2, 1, 5})) key = 'Y';
        if (in.LeftClickIn({row + 2, m + 3, 1, 4})) key = 'N';
        // The arrows, 4 and 6 only move the highlight; Y and N choose and end the loop below.
        if (key == Key::Left || key == '4' || key == 'Y')
            answer = true;
        else if (key == Key::Right || key == '6' || key == 'N')
            answer = false;
        else if (key != Key::Enter)
            PassOnUnusedKey(in);
        ShowChoice(row + 2, m, answer);
        if (key == 'Y' || key == 'N' || key == Key::Enter) break;
    }

    // Let the typed or clicked answer be seen highlighted, fast mode or not.
    if (key != Key::Enter) Machine().Delay(100);
}

}  // namespace tw
