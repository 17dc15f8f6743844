// The single-line text editor, and small text helpers of the screens.
#include "tui/Step.h"
#include "tui/Tui.h"

#include <algorithm>
#include <string>

namespace tw {

namespace {

// Limits the stored text, whatever the width of the field; the width limits only what is drawn and
// where the cursor can stand.
constexpr size_t MaxText = 80;

bool IsBlank(char c) { return c == ' ' || c == '\0'; }

// Positions past the end of the text count as blanks.
bool BlankAt(const std::string& text, int pos) {
    // pos counts from 1 and must not be less. The length is tested first, so the index is never
    // taken past the text.
    return pos > static_cast<int>(text.size()) || text[static_cast<size_t>(pos - 1)] == ' ';
}

// In "AB CD" only position 4 is a word start. Position 1 never is, so the Ctrl+Left loop has its
// own stop there.
bool AtWordStart(const std::string& text, int pos) { return pos > 1 && BlankAt(text, pos - 1) && !BlankAt(text, pos); }

// Printable characters, and the accented letters of code page 437 (typed
// ones, not extended keys, whose codes overlap them).
bool IsTextCharacter(const Input& in) {
    // TakeKey adds 128 to an extended key's scan code: Alt+Q, scan code 16, arrives as 144, which
    // is also the code of a typed É. Only the Extended flag tells them apart.
    const uint8_t c = in.Key;
    if (c >= 32 && c <= 126) return true;
    return !in.Extended && ((c >= 128 && c <= 154) || (c >= 160 && c <= 165));
}

// The lower bound is applied last, so even a width of 0 gives position 1.
int WithinField(int pos, int width) { return std::max(1, std::min(pos, width)); }

}  // namespace

// A step out of range either wraps or beeps and leaves the value alone. In 1 to 7, a step of 1
// from 7 wraps to 1 + 7 - 7 = 1, and a step of -1 from 1 wraps to 7.
void StepWithin(int& value, int step, int low, int high, bool wrap) {
    int next = value + step;
    if (next >= low && next <= high)
        value = next;
    else if (wrap)
        value = low + high - value;
    else
        Beep(220, 100);
}

void DrawField(int row, int col, int width, int attr, std::string_view s) {
    std::string_view shown = s.substr(0, static_cast<size_t>(std::max(width, 0)));
    WriteAt(row, col, attr, shown);
    int used = static_cast<int>(shown.size());
    // Blanks the rest of the field, so that a shortened text leaves no old characters behind.
    if (used < width) FillRect({row, col + used, 1, width - used}, attr, ' ');
}

std::string TrimBlanks(bool leading, bool trailing, std::string s) {
    if (leading) {
        size_t first = 0;
        while (first < s.size() && IsBlank(s[first])) ++first;
        s.erase(0, first);
    }
    if (trailing)
        while (!s.empty() && IsBlank(s.back())) s.pop_back();
    return s;
}

uint8_t UpCase(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch; }

std::string NumText(int value, int width, bool extra) {
    // The result holds at most six characters, so padding stops there.
    constexpr size_t MaxResult = 6;
    // A negative width counts as 0; cast directly it would become a huge size. NumText(42, 4,
    // false) gives two blanks and "42", and extra adds a third blank.
    size_t wanted = static_cast<size_t>(std::max(width + (extra ? 1 : 0), 0));
    std::string s = std::to_string(value);
    while (s.size() < wanted && s.size() < MaxResult) s.insert(s.begin(), ' ');
    return s;
}

// Edits until an input comes that is neither an editing key nor a text character, and returns that
// input. The text is handed back whatever ended the editing, so the caller decides what Enter, Esc
// or a click means.
Input EditLine(int row, int col, int width, int attr, EditMode mode, bool trimLeading, bool trimTrailing,
               const std::string& initial, std::string& text, Help helpTopic, Legend legend) {
    text = initial.substr(0, MaxText);
    SetCursorShape(Screen.UnderlineCursor);
    bool insertMode = false;
    int pos = 1;

    Input in;
    for (bool editing = true; editing;) {
        SetCursorVisibility(CursorOff);
        DrawField(row, col, width, attr, text);
        pos = WithinField(pos, width);
        SetCursorVisibility(CursorShown);
        MoveCursor(row, col + pos - 1);

        in = WaitKey(helpTopic, legend, true);
        uint8_t key = in.Key;
        int length = static_cast<int>(text.size());
        // A typed accented letter shares its code with an extended key: only
        // extended keys and control characters are the editor's commands.
        const uint8_t command = in.Extended || key < 32 ? key : 0;
        switch (command) {
        case Key::End: pos = length + 1; break;
        case Key::Home: pos = 1; break;
        case Key::Left: StepWithin(pos, -1, 1, width, false); break;
        case Key::Right: StepWithin(pos, 1, 1, length, false); break;
        case Key::CtrlLeft:
            // Steps before testing, so that a cursor already on a word start moves on to the
            // previous word.
            if (pos > 1) do --pos; while (pos != 1 && !AtWordStart(text, pos));
            break;
        case Key::CtrlRight:
            if (pos < width) do ++pos; while (pos != width && !AtWordStart(text, pos));
            break;
        case Key::Ins:
            insertMode = !insertMode;
            SetCursorShape(insertMode ? Screen.HalfBlockCursor : Screen.UnderlineCursor);
            break;
        case Key::Del:
            if (pos <= length) text.erase(static_cast<size_t>(pos - 1), 1);
            break;
        case Key::Backspace:
            // A cursor standing further right than just after the text deletes nothing and only
            // moves left.
            if (pos > 1 && pos - 1 <= length) text.erase(static_cast<size_t>(pos - 2), 1);
            pos = std::max(pos - 1, 1);
            break;
        default:
            if (in.Kind != InputKind::Key || !IsTextCharacter(in)) {
                // The break leaves only the switch; this flag ends the loop.
                editing = false;
                break;
            }
            if (mode == EditMode::Digits && (key < '0' || key > '9')) break;
            if (mode == EditMode::UpperCase) key = UpCase(key);
            {
                // The cursor can stand beyond the text, where insert would throw, so the character
                // is then appended.
                size_t at = std::min(static_cast<size_t>(pos - 1), text.size());
                text.insert(at, 1, static_cast<char>(key));
                // Overwriting is an insert followed by erasing the next character: O typed at
                // position 2 of "CAT" gives "COAT", then "COT".
                if (!insertMode && at + 1 < text.size()) text.erase(at + 1, 1);
                // Cut after the overwrite so a full text keeps its last character.
                if (text.size() > MaxText) text.resize(MaxText);
            }
            ++pos;
            break;
        }
        // After typing in the last column the cursor stays there.
        pos = WithinField(pos, width);
    }

    if (trimLeading || trimTrailing) text = TrimBlanks(trimLeading, trimTrailing, text);
    SetCursorVisibility(CursorOff);
    return in;
}

}  // namespace tw
