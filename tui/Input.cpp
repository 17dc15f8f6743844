// The input wait, the key legend on row 25 and the mouse-area test.
#include "tui/Tui.h"

#include "platform/Cp437.h"

#include <algorithm>
#include <array>

namespace tw {

namespace {

struct LegendItem {
    std::string_view Key;
    std::string_view Label;
    uint8_t Code = 0;  // 0: a label only, a click on it gives no key
};

struct LegendLayout {
    tw::Legend Legend;
    int Width;                        // the width the layout is centred on
    std::array<LegendItem, 5> Items;  // unused entries have an empty key text
    bool Commands = false;            // the command keys follow the items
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

}  // namespace

void ClearLegend() {
    FillRect({25, 1, 1, 80}, Scheme.BackdropColour, ' ');
    Inputs.LegendMap.fill(0);
    Inputs.LegendNo = Legend::None;
}

void SetLegend(Legend n) {
    ClearLegend();
    for (const LegendLayout& layout : LegendLayouts) {
        if (layout.Legend != n) continue;
        int column = 0;
        int gap = CentreCol(layout.Width);
        for (const LegendItem& item : layout.Items) {
            if (item.Key.empty()) break;
            AddLegendItem(column, gap, item.Key, item.Label, item.Code);
            gap = 1;
        }
        if (!layout.Commands) continue;
        for (const CommandKey& command : CommandKeys)
            if (!command.LegendKey.empty()) AddLegendItem(column, 1, command.LegendKey, command.LegendLabel, command.Key);
    }
    Inputs.LegendNo = n;
}

namespace {

// One key from the keyboard buffer: a character, or the scan code of an
// extended key plus 128. Nothing when only the first half of one is there.
Input TakeKey() {
    const int screen = Machine().KeyScreen();
    Input in;
    if (uint8_t code = Machine().ReadKey(); code != 0)
        in = Input::OfKey(code);
    else if (Machine().KeyWaiting())
        in = Input::OfKey(static_cast<uint8_t>(Machine().ReadKey() + 128), true);
    in.Screen = screen;
    return in;
}

// A demonstration answers Enter by itself after a second, at once in fast
// mode; a key typed meanwhile is the answer instead. The pause is taken in
// short steps so that the key ends it when it comes.
Input DemoPause() {
    constexpr int64_t Step = 50;
    const int64_t end = Machine().NowMs() + (Options.FastMode ? 0 : 1000);
    Machine().Pump();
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

// A press of the mouse's buttons, if one came: a left click on a legend item
// is that item's key.
Input TakeClick() {
    const CellMouse mouse = MouseCellStatus();
    if (mouse.Buttons <= 0) return {};
    const uint8_t legendKey =
        mouse.Buttons == 1 && mouse.Row == 25 ? Inputs.LegendMap[static_cast<size_t>(mouse.Col)] : 0;
    Input in = legendKey != 0 ? Input::OfKey(legendKey, legendKey >= 128) : Input{InputKind::Click};
    in.Buttons = mouse.Buttons;
    in.Row = mouse.Row;
    in.Col = mouse.Col;
    in.Screen = Machine().MouseScreen();
    return in;
}

}  // namespace

InputWait::InputWait() {
    if (Inputs.MousePresent && Inputs.WaitDepth++ == 0) Machine().BeginInputWait();
}

InputWait::~InputWait() {
    if (Inputs.MousePresent && --Inputs.WaitDepth == 0) Machine().EndInputWait();
}

PlayerAnswers::PlayerAnswers() { ++Inputs.PersonAnswering; }
PlayerAnswers::~PlayerAnswers() { --Inputs.PersonAnswering; }

// Once the screen has gone, the computer keeps the seat to the end of the
// turn, even if the screen comes back meanwhile.
bool SeatAway() {
    if (Inputs.TurnScreen != Platform::AnyScreen && !Inputs.ComputerStandsIn &&
        !Machine().ScreenPresent(Inputs.TurnScreen))
        Inputs.ComputerStandsIn = true;
    return Inputs.ComputerStandsIn;
}

bool DemoAnswers() { return (Options.DemoMode && Inputs.PersonAnswering == 0) || SeatAway(); }

bool ComputerPlaysPeople() { return Options.DemoMode || SeatAway(); }

Input ReadInput(bool showCursor, WaitKind kind) {
    if (Inputs.MousePresent && Inputs.MouseCursorOn) MouseShow();
    // The mouse status from here on is this wait's: a button still held from
    // the previous wait does not end this one too.
    InputWait wait;
    SetCursorVisibility(showCursor ? CursorShown : CursorOff);

    // One pump, then looks; a person's wait idles (and so pumps) between them.
    Machine().Pump();
    Input in;
    for (;;) {
        if (Machine().KeyWaiting()) in = TakeKey();
        if (in.IsNothing() && Inputs.MousePresent) in = TakeClick();
        if (!in.IsNothing() || kind == WaitKind::LookOnce) break;
        // The seat's screen went away while its turn waited: the computer
        // answers from here on.
        if (SeatAway()) break;
        Machine().Idle();
    }

    if (Inputs.MousePresent && Inputs.MouseCursorOn) MouseHide();
    return in;
}

Input WaitKey(Help helpTopic, Legend legend, bool showCursor) {
    if (legend != Inputs.LegendNo) SetLegend(legend);
    for (;;) {
        Input in = DemoAnswers() ? DemoPause() : ReadInput(showCursor, WaitKind::ForPerson);
        if (in.IsNothing()) continue;  // taken over by the computer: it answers next time round
        // The help's closing key or click is the help's: the prompt goes on
        // waiting.
        if (!in.IsKey(Key::F1) || helpTopic == Help::None) return in;
        ShowHelp(helpTopic);
    }
}

void PassOnUnusedKey(const Input& in) {
    if (DemoAnswers() && CommandOfKey(in.GameKey()) != nullptr) HandCommandUp(in.GameKey(), in.Screen);
}

}  // namespace tw
