// The input wait, the key legend on row 25 and the mouse-area test.
#include "tui/Tui.h"

#include "platform/Cp437.h"

#include <array>

namespace tw {

namespace {

struct LegendItem {
    std::string_view key;
    std::string_view label;
    uint8_t code = 0;  // 0: a label only, a click on it gives no key
};

struct LegendLayout {
    int number;
    int width;  // the width the layout is centred on
    std::array<LegendItem, 8> items;  // unused entries have an empty key text
};

const std::array<LegendLayout, 10> LegendLayouts = {{
    {1, 52,
     {{{"◄┘"_cp, "-Roll", 13},
       {"S", "ound", 83},
       {"F", "ast", 70},
       {"A", "llScores", 65},
       {"T", "opTen", 84},
       {"F1", "-Help", 187},
       {"Esc", "-Exit", 27}}}},
    {2, 64,
     {{{"◄┘"_cp, "-Done", 13},
       {"←→↑↓"_cp, "-Select", 0},
       {"S", "ound", 83},
       {"F", "ast", 70},
       {"A", "llScores", 65},
       {"T", "opTen", 84},
       {"F1", "-Help", 187},
       {"Esc", "-Exit", 27}}}},
    {3, 15, {{{"◄┘"_cp, "-Done", 13}, {"F1", "-Help", 187}}}},
    {4, 25, {{{"◄┘"_cp, "-Done with name", 0}, {"F1", "-Help", 187}}}},
    {40, 17, {{{"◄┘"_cp, "-Done with help", 13}}}},
    {50, 56,
     {{{"◄┘"_cp, "-Continue", 13},
       {"S", "ound", 83},
       {"F", "ast", 70},
       {"A", "llScores", 65},
       {"T", "opTen", 84},
       {"F1", "-Help", 187},
       {"Esc", "-Exit", 27}}}},
    {60, 15, {{{"AnyKey", "-Continue", 0}}}},
    // 80 and 90 are centred on 13 columns although they are wider, as they
    // always were.
    {80, 13, {{{"Esc", "-Exit", 27}, {"F1", "-Help", 187}}}},
    {90, 13, {{{"Esc", "-OK", 27}, {"F1", "-Help", 187}}}},
    {91, 33,
     {{{"Y", "es", 89},
       {"N", "o", 78},
       {"←→"_cp, "-Point", 0},
       {"◄┘"_cp, "-Select", 0},
       {"F1", "-Help", 187}}}},
}};

// Adds one item at the running column, after Gap blank columns.
void AddLegendItem(int& column, int gap, std::string_view keyText, std::string_view labelText,
                   uint8_t keyCode) {
    column += gap;
    int length = static_cast<int>(keyText.size() + labelText.size());
    for (int c = column; c < column + length; ++c)
        if (c >= 1 && c <= 80) G.LegendMap[static_cast<size_t>(c)] = keyCode;
    WriteAt(25, column, G.LegendKeyColour, keyText);
    column += static_cast<int>(keyText.size());
    WriteAt(25, column, G.LegendTextColour, labelText);
    column += static_cast<int>(labelText.size());
}

bool CurrentSeatIsComputer() {
    return G.CurPlayer >= 1 && G.CurPlayer <= 7 && G.Seats[static_cast<size_t>(G.CurPlayer)].IsComputer;
}

}  // namespace

std::string KeyList(std::initializer_list<uint8_t> keys) {
    std::string list;
    for (uint8_t k : keys) list += static_cast<char>(k);
    return list;
}

void ClearLegend() {
    FillRect(25, 1, 1, 80, G.BackdropColour, ' ');
    G.LegendMap.fill(0);
    G.LegendNo = 999;
}

void SetLegend(int n) {
    ClearLegend();
    for (const LegendLayout& layout : LegendLayouts) {
        if (layout.number != n) continue;
        int column = 0;
        int gap = CentreCol(layout.width);
        for (const LegendItem& item : layout.items) {
            if (item.key.empty()) break;
            AddLegendItem(column, gap, item.key, item.label, item.code);
            gap = 1;
        }
    }
    G.LegendNo = n;
}

bool MouseIn(int row, int col, int height, int width) {
    return col <= G.MouseCol && G.MouseCol < col + width && row <= G.MouseRow && G.MouseRow < row + height;
}

void ReadInput(bool showCursor, const std::string& keys) {
    if (G.MousePresent) {
        if (G.MouseCursorOn) MouseShow();
        // The press that ended the previous wait must not end this one too.
        while (G.MouseButtons > 0) {
            MouseStatus(G.MouseButtons, G.MouseCol, G.MouseRow);
            if (G.MouseButtons > 0) Machine().Idle();
        }
    }

    G.LastKey = 0;
    SetCursorVisibility(showCursor ? 0 : 8192);

    for (;;) {
        if (Machine().KeyWaiting()) {
            G.LastKey = Machine().ReadKey();
            if (G.LastKey == 0 && Machine().KeyWaiting())
                G.LastKey = static_cast<uint8_t>(Machine().ReadKey() + 128);
        }
        if (G.LastKey == 0 && G.MousePresent) {
            G.MouseButtons = 0;
            MouseStatus(G.MouseButtons, G.MouseCol, G.MouseRow);
            if (G.MouseButtons == 1 && MouseIn(25, 1, 1, 80))
                G.LastKey = G.LegendMap[static_cast<size_t>(G.MouseCol)];
        }
        if (G.LastKey != 0 || G.MouseButtons > 0 || keys.empty()) break;
        Machine().Idle();
    }

    if (G.MousePresent && G.MouseCursorOn) MouseHide();
}

void WaitKey(int helpTopic, int legend, bool showCursor, const std::string& keys) {
    if (legend != G.LegendNo) SetLegend(legend);
    for (;;) {
        bool demo = G.Options.DemoMode;
        bool lookedOnce = false;
        if (!demo || Machine().KeyWaiting()) {
            std::string wanted = demo ? std::string() : keys;
            ReadInput(showCursor, wanted);
            lookedOnce = wanted.empty() && G.LastKey == 0 && G.MouseButtons <= 0;
        }
        if (demo && G.LastKey == 0) {
            // In fast mode the pause is nil, but the platform still gets the
            // moment to show the screen and take keys.
            Machine().Delay(G.Options.FastMode ? 0 : 1000);
            G.LastKey = Key::Enter;
        }
        bool helpShown = false;
        if (G.LastKey == Key::F1 && helpTopic > 0) {
            ShowHelp(helpTopic);
            helpShown = true;
        }
        // A click that closed the help window is the help's, not the prompt's:
        // the prompt goes on waiting.
        if (G.LastKey != 0 || (G.MouseButtons > 0 && !helpShown) || CurrentSeatIsComputer()) break;
        if (lookedOnce) Machine().Idle();
    }
}

}  // namespace tw
