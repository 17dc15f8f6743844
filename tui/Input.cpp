// The input wait, the key legend on row 25 and the mouse-area test.
#include "tui/Tui.h"

#include "platform/Cp437.h"

#include <algorithm>
#include <array>

namespace tw {

namespace {

struct LegendItem {
    std::string_view key;
    std::string_view label;
    uint8_t code = 0;  // 0: a label only, a click on it gives no key
};

struct LegendLayout {
    Legend legend;
    int width;  // the width the layout is centred on
    std::array<LegendItem, 5> items;  // unused entries have an empty key text
    bool commands = false;            // the command keys follow the items
};

const std::array<LegendLayout, 10> LegendLayouts = {{
    {Legend::Roll, 52, {{{"◄┘"_cp, "-Roll", Key::Enter}}}, true},
    {Legend::DoorChoice, 64, {{{"◄┘"_cp, "-Done", Key::Enter}, {"←→↑↓"_cp, "-Select", 0}}}, true},
    {Legend::CloseWindow, 15, {{{"◄┘"_cp, "-Done", Key::Enter}, {"F1", "-Help", Key::F1}}}},
    {Legend::NameEntry, 25, {{{"◄┘"_cp, "-Done with name", 0}, {"F1", "-Help", Key::F1}}}},
    {Legend::HelpWindow, 17, {{{"◄┘"_cp, "-Done with help", Key::Enter}}}},
    {Legend::Continue, 56, {{{"◄┘"_cp, "-Continue", Key::Enter}}}, true},
    {Legend::AnyKey, 15, {{{"AnyKey", "-Continue", 0}}}},
    // These two are centred on 13 columns although they are wider, as they
    // always were.
    {Legend::ComputerTurn, 13, {{{"Esc", "-Exit", Key::Esc}, {"F1", "-Help", Key::F1}}}},
    {Legend::MessageOk, 13, {{{"Esc", "-OK", Key::Esc}, {"F1", "-Help", Key::F1}}}},
    {Legend::YesNo, 33,
     {{{"Y", "es", 'Y'},
       {"N", "o", 'N'},
       {"←→"_cp, "-Point", 0},
       {"◄┘"_cp, "-Select", 0},
       {"F1", "-Help", Key::F1}}}},
}};

// Adds one item at the running column, after Gap blank columns.
void AddLegendItem(int& column, int gap, std::string_view keyText, std::string_view labelText,
                   uint8_t keyCode) {
    column += gap;
    int length = static_cast<int>(keyText.size() + labelText.size());
    for (int c = column; c < column + length; ++c)
        if (c >= 1 && c <= 80) Inputs.LegendMap[static_cast<size_t>(c)] = keyCode;
    WriteAt(25, column, Scheme.LegendKeyColour, keyText);
    column += static_cast<int>(keyText.size());
    WriteAt(25, column, Scheme.LegendTextColour, labelText);
    column += static_cast<int>(labelText.size());
}

bool CurrentSeatIsComputer() {
    return Table.CurPlayer >= 1 && Table.CurPlayer <= 7 && Table.Seats[Table.CurPlayer].IsComputer;
}

}  // namespace

std::string KeyList(std::initializer_list<uint8_t> keys) {
    std::string list;
    for (uint8_t k : keys) list += static_cast<char>(k);
    return list;
}

void ClearLegend() {
    FillRect(25, 1, 1, 80, Scheme.BackdropColour, ' ');
    Inputs.LegendMap.fill(0);
    Inputs.LegendNo = Legend::None;
}

void SetLegend(Legend n) {
    ClearLegend();
    for (const LegendLayout& layout : LegendLayouts) {
        if (layout.legend != n) continue;
        int column = 0;
        int gap = CentreCol(layout.width);
        for (const LegendItem& item : layout.items) {
            if (item.key.empty()) break;
            AddLegendItem(column, gap, item.key, item.label, item.code);
            gap = 1;
        }
        if (!layout.commands) continue;
        for (const CommandKey& command : CommandKeys)
            if (!command.legendKey.empty()) AddLegendItem(column, 1, command.legendKey, command.legendLabel, command.key);
    }
    Inputs.LegendNo = n;
}

bool MouseIn(int row, int col, int height, int width) {
    return col <= Inputs.MouseCol && Inputs.MouseCol < col + width && row <= Inputs.MouseRow && Inputs.MouseRow < row + height;
}

namespace {

int PlayerAnswering = 0;
int InputWaitDepth = 0;

// One key from the keyboard buffer: a character, or the scan code of an
// extended key plus 128. Nothing when only the first half of one is there.
Input TakeKey() {
    uint8_t code = Machine().ReadKey();
    if (code != 0) return Input::OfKey(code);
    if (!Machine().KeyWaiting()) return {};
    return Input::OfKey(static_cast<uint8_t>(Machine().ReadKey() + 128), true);
}

// The wait's outcome stays visible under the names the game has always had.
Input Noted(Input in) {
    Inputs.LastKey = in.key;
    Inputs.MouseButtons = in.buttons;
    if (in.buttons != 0) {
        Inputs.MouseRow = in.row;
        Inputs.MouseCol = in.col;
    }
    return in;
}

// A demonstration answers Enter by itself after a second, at once in fast
// mode; a key typed meanwhile is the answer instead. The pause is taken in
// short steps so that the key ends it when it comes.
Input DemoPause() {
    constexpr int64_t Step = 50;
    const int64_t end = Machine().NowMs() + (Options.FastMode ? 0 : 1000);
    for (bool paused = false;; paused = true) {
        if (Machine().KeyWaiting()) {
            Input in = TakeKey();
            if (!in.IsNothing()) return in;
        }
        const int64_t left = end - Machine().NowMs();
        if (paused && left <= 0) return Input::OfKey(Key::Enter);
        Machine().Delay(static_cast<int>(std::clamp<int64_t>(left, 0, Step)));
    }
}

}  // namespace

InputWait::InputWait() {
    if (Inputs.MousePresent && InputWaitDepth++ == 0) Machine().BeginInputWait();
}

InputWait::~InputWait() {
    if (Inputs.MousePresent && --InputWaitDepth == 0) Machine().EndInputWait();
}

PlayerAnswers::PlayerAnswers() { ++PlayerAnswering; }
PlayerAnswers::~PlayerAnswers() { --PlayerAnswering; }

bool DemoAnswers() { return Options.DemoMode && PlayerAnswering == 0; }

namespace {

// Block: wait until a key or a button comes; otherwise look once.
Input TakeInput(bool showCursor, bool block) {
    if (Inputs.MousePresent && Inputs.MouseCursorOn) MouseShow();
    // The mouse status from here on is this wait's: a button still held from
    // the previous wait does not end this one too.
    InputWait wait;
    SetCursorVisibility(showCursor ? CursorShown : CursorOff);

    Input in;
    for (;;) {
        if (Machine().KeyWaiting()) {
            in = TakeKey();
            if (!in.IsNothing()) break;
        }
        if (Inputs.MousePresent) {
            int buttons = 0, col = 1, row = 1;
            MouseStatus(buttons, col, row);
            if (buttons > 0) {
                const uint8_t legendKey = buttons == 1 && row == 25 ? Inputs.LegendMap[static_cast<size_t>(col)] : 0;
                in = {legendKey != 0 ? Input::Kind::Key : Input::Kind::Click, legendKey, false, buttons, row, col};
                break;
            }
        }
        if (!block) break;
        Machine().Idle();
    }

    if (Inputs.MousePresent && Inputs.MouseCursorOn) MouseHide();
    return Noted(in);
}

}  // namespace

Input ReadInput(bool showCursor, const std::string& keys) { return TakeInput(showCursor, !keys.empty()); }

Input WaitKey(Help helpTopic, Legend legend, bool showCursor, const std::string& keys) {
    if (legend != Inputs.LegendNo) SetLegend(legend);
    for (;;) {
        // Only a computer's seat looks once and goes on; a person's wait
        // waits, whatever keys it is interested in.
        Input in = DemoAnswers() ? DemoPause() : TakeInput(showCursor, !keys.empty() || !CurrentSeatIsComputer());
        if (in.IsKey(Key::F1) && helpTopic != Help::None) {
            // The help's closing key or click is the help's: the prompt goes
            // on waiting.
            ShowHelp(helpTopic);
            continue;
        }
        if (!in.IsNothing() || CurrentSeatIsComputer()) return Noted(in);
    }
}

}  // namespace tw
