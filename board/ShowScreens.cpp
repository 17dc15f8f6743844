// The title, dedication and farewell screens, and the two page transitions
// that bring the first two onto the visible page.
#include "board/Board.h"
#include "board/ShowScreensArt.h"

#include "platform/Cp437.h"
#include "tui/Tui.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace tw {

const std::array<std::string_view, 4> PublisherBanner = {
    "█▀▀▀▀▀ █▀▀▀▀ █▄    █ █     █ ▄▀▀▀▀▀▄ █▀▀▀▀▄ █▀▀▀▄ █▀▀▀▀▀  █▄    █"_cp,
    "█▄▄▄▄  █▄▄▄  █▀▄   █ █  █  █ █     █ █▄▄▄▄▀ █   █ █▄▄▄▄   █▀▄   █"_cp,
    "█      █     █  ▀▄ █ █  █  █ █▀▀▀▀▀█ █  ▀▄  █   █ █       █  ▀▄ █"_cp,
    "█      █▄▄▄▄ █    ▀█ ▀▄▄▀▄▄▀ █     █ █    █ █▄▄▄▀ █▄▄▄▄▄  █    ▀█"_cp,
};

const std::array<BannerLetter, 10> BannerLetters = {{
    {0, 0}, {0, 7}, {7, 5}, {13, 7}, {21, 7}, {29, 7}, {37, 7}, {44, 5}, {50, 7}, {58, 7},
}};

const std::string_view Subtitle = "A Users' Group for Microcomputer Enthusiasts";

const std::array<std::string_view, 4> TitleBanner = {
    "▀▀█▀▀ █    █ █▄   ▄█ █▀▀▀▀▄ █    █▀▀▀ █     █ ▀█▀ ▄▀▀▀▀▀ █  ▄▀ █▀▀▀ ▀▀█▀▀"_cp,
    "  █   █    █ █ ▀▄▀ █ █▄▄▄▄▀ █    █▄▄  █  █  █  █  █      █▄▀   █▄▄    █  "_cp,
    "  █   █    █ █     █ █    █ █    █    █  █  █  █  █      █ ▀▄  █      █  "_cp,
    "  █   ▀▄▄▄▄▀ █     █ █▄▄▄▄▀ █▄▄▄ █▄▄▄ ▀▄▄▀▄▄▀ ▄█▄ ▀▄▄▄▄▄ █   █ █▄▄▄   █  "_cp,
};

// The publisher's banner box on the title screen; the farewell shows it
// again at the top of the screen.
constexpr Rect BannerBox{9, 6, 7, 69};

const std::string_view BbsLine = "Fenwarden BBS: news, files and messages, see README.md";

namespace {

bool PagesInUse() { return Screen.MaxPage > 0 && !Options.FastMode; }

// Looks at the input once so that a click registers without a key; it is
// kept until the screen may end. A key stays in the buffer.
void PeekInput(bool& clicked) {
    if (!Machine().KeyWaiting()) clicked = !ReadInput(false, WaitKind::LookOnce).IsNothing() || clicked;
}

bool ShowScreenEnds(int step, int minSteps, int maxSteps, bool clicked) {
    if (step < minSteps) return false;
    return Machine().KeyWaiting() || clicked || Options.DemoMode || step >= maxSteps;
}

// Whether the screen can end after this step with no new input: at its
// first chance (on input that came before), by time, or in a demonstration.
bool ShowScreenMayEnd(int step, int minSteps, int maxSteps) {
    return step == minSteps || (step > minSteps && (Options.DemoMode || step >= maxSteps));
}

// Lets the time up to stepEnd pass, looking at the input as soon as some
// comes: true when the screen ends after this step.
bool WaitOutStep(int64_t stepEnd, int step, int minSteps, int maxSteps, bool& clicked) {
    for (;;) {
        const int64_t left = std::max<int64_t>(stepEnd - Machine().NowMs(), 0);
        const bool came = Machine().WaitForInput(static_cast<int>(left));
        PeekInput(clicked);
        if (ShowScreenEnds(step, minSteps, maxSteps, clicked)) return true;
        if (!came) return false;
    }
}

// The key that ended a show screen is consumed here, not by the next screen.
void ReadAwayKey() {
    if (Machine().KeyWaiting()) ReadInput(false, WaitKind::LookOnce);
}

void DrawWallpaper(int tb, int tf) {
    std::string text = " Presents ";
    for (int row = 2; row <= 24; ++row) {
        std::rotate(text.begin(), text.begin() + 1, text.end());
        for (int col = 1; col <= 71; col += 10) WriteAt(row, col, ColourOf(tb, tf), text);
    }
}

void DrawTitleFrame(int tb) { FrameBox({1, 1, 24, 80}, Frame::HalfBlock, ColourOf(tb, 15), NoAttr, NoAttr, NoAttr, ""); }

// The wallpaper around the banner box and the box's shadow take new colours.
void RecolourWallpaper(int tb, int tf) {
    static constexpr std::array<Rect, 6> Around = {{
        {2, 2, 7, 78}, {9, 2, 8, 4}, {9, 75, 1, 2}, {9, 77, 8, 3}, {17, 2, 7, 78}, {16, 6, 1, 2},
    }};
    for (const Rect& area : Around) ColourRect(area, ColourOf(tb, tf));
    ColourRect({10, 75, 6, 2}, ColourOf(0, tf - 8));
    ColourRect({16, 8, 1, 69}, ColourOf(0, tf - 8));
}

std::string DedicationLine() {
    const auto& n = Texts.DemoNames;
    return "This program is dedicated to my family: " + n[2] + ", " + n[3] + ", " + n[4] + ", and " + n[5] +
           "!";
}

constexpr int TitleLeastSteps = 300;  // before these, input does not end the title
constexpr int TitleMostSteps = 5000;  // then it ends by itself

// What one step of the title's animation changes on the screen.
struct TitleStep {
    int N;
    bool ShowsLegend() const { return N == TitleLeastSteps; }
    bool Twinkles() const { return N % 3 == 0; }    // a letter of the banner takes a colour
    bool Recolours() const { return N % 20 == 0; }  // the wallpaper and the frame
    bool ChangesScreen() const { return ShowsLegend() || Twinkles() || Recolours(); }
};

}  // namespace

void Dissolve(int fromPage, int toPage, const Rect& area, int delay, int count) {
    for (int i = 1; i <= count; ++i) {
        int r = area.Row + Machine().Random(area.Rows);
        int c = area.Col + Machine().Random(area.Cols);
        SetWritePage(fromPage);
        SaveRect({r, c, 1, 1}, Board.ScratchScreen);
        SetWritePage(toPage);
        RestoreRect({r, c, 1, 1}, Board.ScratchScreen);
        Machine().Delay(delay);
    }
    SetWritePage(fromPage);
    SaveRect(area, Board.ScratchScreen);
    SetWritePage(toPage);
    RestoreRect(area, Board.ScratchScreen);
}

void CurtainDrop(const Rect& area, int delay) {
    std::array<Cell, 80> line{};
    const int col = area.Col, cols = area.Cols, last = area.Bottom();
    for (int i = area.Row; i <= last; ++i) {
        SetWritePage(0);
        if (i < last) SaveRect({i, col, last - i, cols}, Board.ScratchScreen);
        SetWritePage(1);
        SaveRect({i, col, 1, cols}, line);
        SetWritePage(0);
        RestoreRect({i, col, 1, cols}, line);
        if (i < last) RestoreRect({i + 1, col, last - i, cols}, Board.ScratchScreen);
        Machine().Delay(delay);
    }
    SetWritePage(0);
}

namespace {

// The title screen's first picture: the wallpaper, its frame and the banner
// box, dissolved onto the visible page where pages are used.
void DrawTitleScreen(int tb, int tf) {
    const bool pages = PagesInUse();
    SetBorder(5);
    FillRect(WholeScreen, ColourOf(5, 0), ' ');
    if (pages) {
        SetWritePage(1);
        FillRect(WholeScreen, ColourOf(5, 0), ' ');
    }
    DrawWallpaper(tb, tf);
    ColourRect({BannerBox.Row + 1, BannerBox.Col + 2, BannerBox.Rows, BannerBox.Cols}, ColourOf(0, tf - 8));
    DrawTitleFrame(tb);
    FrameBox(BannerBox, Frame::HalfBlock, ColourOf(1, 10), ColourOf(1, 15), NoAttr, NoAttr, "");
    for (int i = 0; i < 4; ++i) WriteAt(10 + i, 8, ColourOf(1, 14), PublisherBanner[static_cast<size_t>(i)]);
    WriteCentred(14, 1, 80, ColourOf(1, 12), Subtitle);
    SaveRect(BannerBox, Board.BannerSave);
    if (pages) {
        Dissolve(1, 0, BannerBox, 0, 3000);
        Dissolve(1, 0, WholeScreen, 0, 6000);
    }
}

}  // namespace

void ShowTitle() {
    int tb = 0;
    int tf = 11;
    DrawTitleScreen(tb, tf);

    // The screen waits for a key or a click while it moves, in steps of
    // 10 ms. Most steps change nothing on the screen: the game sleeps once
    // through to the next step that does, or that may end the screen, and
    // input cuts that sleep short.
    InputWait wait;
    bool clicked = false;
    int64_t stepEnd = Machine().NowMs();
    for (int n = 1;; ++n) {
        stepEnd += 10;
        const TitleStep step{n};
        int letter = Machine().Random(9) + 1;
        if (step.ShowsLegend()) SetLegend(Legend::AnyKey);
        if (step.Twinkles()) {
            const BannerLetter& area = BannerLetters[static_cast<size_t>(letter)];
            ColourRect({10, 8 + area.Offset, 4, area.Width}, ColourOf(1, Machine().Random(8) + 8));
        }
        if (step.Recolours()) {
            tf = Machine().Random(8) + 8;
            if (n % 100 == 0) {
                do tb = Machine().Random(7);
                while (tb == Scheme.BackdropBg);
                if (Options.MonoScheme && tb % 2 == 1) tb = 7;
            }
            DrawTitleFrame(tb);
            RecolourWallpaper(tb, tf);
        }
        if (!TitleStep{n + 1}.ChangesScreen() && !ShowScreenMayEnd(n, TitleLeastSteps, TitleMostSteps)) continue;
        if (WaitOutStep(stepEnd, n, TitleLeastSteps, TitleMostSteps, clicked)) break;
        stepEnd = std::max(stepEnd, Machine().NowMs());  // a late step is not made up for
    }
    ReadAwayKey();
}

void ShowDedication() {
    const int bg = 2;
    bool pages = PagesInUse();

    SetBorder(Scheme.BackdropBg);
    if (pages) SetWritePage(1);
    DrawDoorRow(Layout.BoardTop + 9, 7);
    FrameBox({1, 2, 7, 77}, Frame::HalfBlock, ColourOf(bg, 11), ColourOf(bg, 15), Scheme.ShadowColour, NoAttr, "");
    WriteCentred(24, 1, 80, ColourOf(Scheme.BackdropBg, 14), DedicationLine());
    for (int i = 0; i < 4; ++i) WriteAt(2 + i, 4, ColourOf(bg, 15), TitleBanner[static_cast<size_t>(i)]);
    WriteCentred(6, 1, 80, ColourOf(bg, 15), Texts.VersionText + ", " + Texts.CreditLine);
    if (pages) CurtainDrop(WholeScreen, 40);

    // The screen waits for a key or a click while it moves.
    InputWait wait;
    bool clicked = false;
    for (int j = 1;; ++j) {
        if (j == 30) SetLegend(Legend::AnyKey);
        ShuffleDoors(Layout.BoardTop + 9, 7, 1);
        if (j % 5 == 0) ColourRect({2, 4, 4, 28}, ColourOf(bg, Machine().Random(8) + 8));
        if (j % 7 == 0) ColourRect({2, 32, 4, 21}, ColourOf(bg, Machine().Random(8) + 8));
        if (j % 9 == 0) ColourRect({2, 53, 4, 24}, ColourOf(bg, Machine().Random(8) + 8));
        if (WaitOutStep(Machine().NowMs() + 10, j, 30, 1000, clicked)) break;
    }
    ReadAwayKey();
    if (pages) {
        SetWritePage(1);
        FillRect(WholeScreen, Scheme.BackdropColour, ' ');
    }
}

void ShowFarewell() {
    SetWritePage(0);  // every way here already writes to page 0; make sure of it
    SetBorder(0);
    FillRect(WholeScreen, Scheme.FarewellColour, ' ');
    RestoreRect({1, BannerBox.Col, BannerBox.Rows, BannerBox.Cols}, Board.BannerSave);

    std::string contact;
    for (const std::string& line : Texts.ContactLines) contact += (contact.empty() ? "" : " / ") + line;
    auto centred = [](int row, std::string_view text) { WriteCentred(row, 1, 80, Scheme.FarewellColour, text); };
    centred(9, "Thanks you for playing " + Texts.Title + "!");
    centred(11, "We are a group of microcomputer users who have linked our resources");
    centred(12, "together to share knowledge, thus enhancing our computing experience.");
    centred(14, "Feel free to give our BBS a call to find out more about us.");
    centred(15, BbsLine);
    centred(17, "The author welcomes any comments, questions , or complaints:");
    centred(18, contact);
    centred(20, "(Donations ($5 sugg) appreciated, but by no means required)");
    centred(22, "Please share a copy of this game with friends!");
    MoveCursor(24, 1);
}

void LeaveScreen() {
    SetCursorShape(Screen.InitialCursor);
    SetCursorVisibility(CursorShown);
}

}  // namespace tw
