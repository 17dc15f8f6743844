// The notice for a terminal smaller than the page: whatever the size, it
// fits, and from 20 x 5 up the size needed and the size now are whole on
// one line each.
#include "platform/terminal/Renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

std::string SizeText(int cols, int rows) { return std::to_string(cols) + " x " + std::to_string(rows); }

// Looks at each line by itself, so a size that was wrapped in the middle is not found.
bool OnOneLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Counts bytes as columns, which holds because the titles and the notice are plain ASCII.
void ExpectFits(const std::vector<std::string>& lines, int cols, int rows) {
    EXPECT_LE(static_cast<int>(lines.size()), rows) << cols << " x " << rows;
    for (const std::string& line : lines) EXPECT_LE(static_cast<int>(line.size()), cols) << cols << " x " << rows;
}

TEST(Notice, BothSizesWholeFrom20x5Up) {
    for (const std::string title : {"Tumblewicket", "A rather long window title for a game"}) {
        for (int cols = 20; cols <= 120; ++cols) {
            for (int rows = 5; rows <= 30; ++rows) {
                // From 80 x 25 up the page itself fits and no notice is needed. Both must hold: 80
                // x 24 and 79 x 30 are still checked.
                if (cols >= 80 && rows >= 25) continue;
                std::vector<std::string> lines = NoticeLines(title, cols, rows);
                ExpectFits(lines, cols, rows);
                ASSERT_TRUE(OnOneLine(lines, "80 x 25")) << title << ", " << cols << " x " << rows;
                // On this line the size now must be whole too; a search for the numbers alone
                // could be met by a broken line.
                ASSERT_TRUE(OnOneLine(lines, SizeText(cols, rows))) << title << ", " << cols << " x " << rows;
            }
        }
    }
}

TEST(Notice, WideTerminalGetsTheWholeText) {
    EXPECT_EQ(NoticeLines("Tumblewicket", 100, 20),
              (std::vector<std::string>{"Tumblewicket needs a terminal of at least 80 x 25.",
                                        "This one is 100 x 20: please make it larger."}));
    // The case that used to be cut: wrapped, nothing lost.
    std::vector<std::string> lines = NoticeLines("Tumblewicket", 40, 10);
    // Joining the lines with one space undoes the wrapping, so a lost or doubled word shows up.
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, "Tumblewicket needs a terminal of at least 80 x 25. This one is 40 x 10: please make it larger.");
}

// As the room shrinks the wording goes first and the sizes last: the full text at 19 x 5, shorter
// sentences at 18 x 4 and 10 x 4, bare sizes at 5 x 3. At 7 x 1 only the size needed is left,
// exactly seven characters, and below that it is cut off.
TEST(Notice, TinyTerminalsShowTheSizesFirst) {
    struct Case {
        int cols, rows;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {19, 5, {"Tumblewicket needs", "at least 80 x 25.", "This one is 19 x 5:", "please make it", "larger."}},
        {18, 4, {"Needs at least", "80 x 25.", "This one is", "18 x 4."}},
        {10, 4, {"Needs", "80 x 25,", "this is", "10 x 4."}},
        {5, 3, {"80 x", "25", "5 x 3"}},
        {7, 1, {"80 x 25"}},
        {3, 2, {"80", "x"}},
        {1, 1, {"8"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = NoticeLines("Tumblewicket", c.cols, c.rows);
        EXPECT_EQ(lines, c.lines) << c.cols << " x " << c.rows;
        // Guards the table as well: an expected line that is too long for its terminal fails here.
        ExpectFits(lines, c.cols, c.rows);
    }
}

}  // namespace
}  // namespace tw
