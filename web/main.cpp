// Tumblewicket: the program's entry in a web page. Every run the page plays
// is recorded, as the terminal's --record records one; a page opened with
// #replay replays a recording the player loads, as --replay does; a page
// opened by a host's link (#join=CODE) shows the host's game instead.
#include "CommandLine.h"
#include "board/Board.h"
#include "game/Game.h"
#include "platform/Recording.h"
#include "platform/record/RecordedRun.h"
#include "platform/shared/Joiner.h"
#include "platform/web/WebGuest.h"
#include "platform/web/WebPlatform.h"
#include "scores/Scores.h"
#include "tui/State.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

namespace {

// In the program's file system, which lives in the page's memory.
constexpr const char* RecordingPath = "/recording.twr";
constexpr const char* LoadedPath = "/loaded.twr";

void Record(tw::Platform& page) {
    tw::recording::Header header;
    header.programVersion = tw::ProgramVersion();
    header.arguments = page.Arguments();
    header.scoreFile = tw::ScoreFileAsFound();
    tw::RecordingPlatform run(page, header);
    // Memory that cannot take the file leaves the game as it was, unrecorded.
    if (run.Open(RecordingPath) != 0) {
        tw::RunProgram();
        return;
    }
    tw::OfferRecording(RecordingPath);
    tw::InstallPlatform(&run);
    run.Run(tw::RunProgram);
}

// Loaded by the terminal's loader: a file it refuses is reported on the
// page, and the page waits for another.
void Replay(tw::Platform& page) {
    for (;;) {
        const std::string name = tw::AwaitRecordingFile(LoadedPath, tw::recording::MaxFileSize + 1);
        tw::recording::Loaded loaded = tw::recording::LoadFile(LoadedPath);
        std::remove(LoadedPath);
        if (loaded.problem != tw::recording::LoadProblem::None) {
            tw::ShowRecordingProblem(name + ": " + loaded.report);
            continue;
        }
        tw::ReplayPlatform run(page, std::move(loaded), tw::FastLetter(page.Arguments()), name);
        tw::InstallPlatform(&run);
        run.Run(tw::RunProgram);
    }
}

void JoinHost(tw::Platform& page, const std::string& code) {
    std::string error;
    auto guest = tw::JoinFromPage(page, code, error);
    if (!guest) page.Fail(1, error);
    tw::RunJoiner(page, *guest);
}

}  // namespace

int main() {
    auto page = tw::OpenWebPage();
    tw::InstallPlatform(page.get());
    // A page opened by a host's link shows the host's game and plays no game
    // of its own: no score file, no recording.
    if (const auto code = tw::PageJoinCode()) return page->Run([&] { JoinHost(*page, *code); });
    if (tw::PageReplays()) return page->Run([&] { Replay(*page); });
    return page->Run([&] { Record(*page); });
}

// Whether a game of this run has come to its end (its statistics, or the
// next game begun): the page offers the recording from then on.
extern "C" EMSCRIPTEN_KEEPALIVE int tw_web_a_game_ended() {
    return tw::Scores.StatsGames > 0 || tw::Scores.GameNo > 1 ? 1 : 0;
}

// Where the page's text mirror finds the doors and the dice on page 0, and
// the pictures the dice are drawn with now, as JSON: the same geometry the
// drawing and the clicks use, so the mirror reads what a player sees.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_web_board_map() {
    using namespace tw;
    static std::string json;
    auto box = [](const Rect& r) {
        return "[" + std::to_string(r.Row) + "," + std::to_string(r.Col) + "," + std::to_string(r.Rows) + "," +
               std::to_string(r.Cols) + "]";
    };
    json = "{\"doors\":[";
    for (int d = 1; d <= 9; ++d) {
        if (d > 1) json += ",";
        json += "{\"up\":" + box(DoorBox(Layout.BoardTop, Layout.BoardLeft, d, true)) +
                ",\"down\":" + box(DoorBox(Layout.BoardTop, Layout.BoardLeft, d, false)) + "}";
    }
    json += "],\"dice\":[";
    for (int i = 1; i <= 2; ++i) json += (i > 1 ? "," : "") + box(Rect{Layout.MessageRow, DieCol(i), 3, 7});
    json += "],\"faces\":[";
    for (int face = 1; face <= 6; ++face) {
        std::string codes;
        for (const std::string_view row : Board.DiceFaces[static_cast<size_t>(face)])
            for (unsigned char c : row) codes += (codes.empty() ? "" : ",") + std::to_string(c);
        json += (face > 1 ? ",[" : "[") + codes + "]";
    }
    json += "]}";
    return json.c_str();
}
