/*
 * Lets one game be played from the host's terminal and from joined network screens. Polls, delays
 * and waits first send page 0 to both sides with Show, and then gather input from both with
 * Intake, which marks keys with their screen and keeps one mouse latch per screen. Input from a
 * screen that may not answer at the moment is dropped there, so the game's LetAnswer setting must
 * be in place before the next intake.
 */
#include "platform/shared/HostPlatform.h"

#include "platform/OuterInput.h"

#include <algorithm>

namespace tw {

HostPlatform::HostPlatform(Platform& outer, net::Host& network) : OverPlatform(outer), network_(network) {
    SetArguments(outer.Arguments());
    // The local pointer is there from the start, because MouseStatus falls back on it without
    // checking.
    mice_.emplace(LocalScreen, MouseLatch(1, 1));
    // Network events then end a wait on the outer platform, which would otherwise sleep on until a
    // local key or its time limit.
    outer_.WakeOn(network_.WakeFd());
    ReportGuests();
}

// Takes the network's descriptor back from the outer platform, which can outlive this object.
HostPlatform::~HostPlatform() { outer_.WakeOn(-1); }

void HostPlatform::Show() {
    ShowOnOuter();
    net::Picture picture;
    picture.cells = Cells(0);
    picture.cursorRow = CursorRow();
    picture.cursorCol = CursorCol();
    picture.cursorShape = CursorShape();
    picture.border = Border();
    picture.displayType = DisplayType();
    network_.Show(picture);
}

void HostPlatform::DeliverMouse(int screen, int buttons, int row, int col) {
    // An entry already there is kept with its state; made is true only for a new one.
    auto [it, made] = mice_.try_emplace(screen, MouseLatch(1, 1));
    MouseLatch& mouse = it->second;
    // A screen's pointer met for the first time during a wait belongs to it.
    if (made && waiting_) mouse.BeginWait();
    mouse.Change(buttons, col, row);
}

bool HostPlatform::Intake() {
    bool any = false;
    for (const OuterInput& in : TakeOuterInput(outer_, lastLocalMouse_)) {
        // The piece has already been taken from the outer platform, so it is lost and does not
        // turn up later when the turn comes round.
        if (!Allowed(LocalScreen)) continue;
        if (in.kind == OuterInput::Kind::Mouse)
            DeliverMouse(LocalScreen, in.buttons, in.row, in.col);
        else if (in.kind == OuterInput::Kind::Character)
            keys_.Put(in.code, 0, LocalScreen);
        else
            keys_.Put(0, in.code, LocalScreen);
        any = true;
    }
    bool guestsChanged = false;
    for (const net::ScreenEvent& e : network_.Take()) {
        using Kind = net::ScreenEvent::Kind;
        const int screen = GameScreen(e);
        switch (e.kind) {
        case Kind::Joined:
            present_.insert(screen);
            guestsChanged = true;
            break;
        case Kind::Left:
            present_.erase(screen);
            // mouseScreen_ may still name this screen; MouseStatus then finds no pointer for it
            // and uses the local one.
            mice_.erase(screen);
            guestsChanged = true;
            break;
        case Kind::Key:
            // The number GameScreen gives for an unknown screen is in no set of present ones, so
            // its keys and clicks end here.
            if (!Allowed(screen) || !ScreenPresent(screen)) break;
            keys_.Put(e.extended ? 0 : e.code, e.extended ? e.code : 0, screen);
            any = true;
            break;
        case Kind::Mouse:
            if (!Allowed(screen) || !ScreenPresent(screen)) break;
            DeliverMouse(screen, e.buttons, e.row, e.col);
            any = true;
            break;
        }
    }
    if (guestsChanged) ReportGuests();
    return any;
}

int HostPlatform::GameScreen(const net::ScreenEvent& e) {
    // Entries outlive a screen's leaving, so a rejoining one finds its old number. If network
    // screen 5 joins as game screen 1, leaves, and 5 then joins without rejoined set, the newcomer
    // gets the next number, 2.
    auto it = gameScreens_.find(e.screen);
    if (e.kind == net::ScreenEvent::Kind::Joined && !e.rejoined) {
        gameScreens_[e.screen] = nextGameScreen_;
        return nextGameScreen_++;
    }
    // A screen the game never heard join (its events are dropped).
    if (it == gameScreens_.end()) return AnyScreen - 1;
    return it->second;
}

void HostPlatform::ReportGuests() {
    std::string line = "Tumblewicket: ";
    if (present_.empty()) {
        line += "no screen joined";
    } else {
        line += present_.size() == 1 ? "screen " : "screens ";
        for (auto it = present_.begin(); it != present_.end(); ++it)
            line += (it == present_.begin() ? "" : ", ") + std::to_string(*it);
        line += " joined";
    }
    outer_.SetTitle(line);
}

DriverMouse HostPlatform::MouseStatus() {
    // A report waiting from any screen comes first; otherwise the pointer
    // that spoke last stays where it is.
    for (auto& [screen, mouse] : mice_) {
        // One screen is served per call, in order of screen number; reports of the others wait for
        // later calls.
        if (!mouse.ReportWaiting()) continue;
        mouseScreen_ = screen;
        return mouse.PollInDriverUnits();
    }
    auto it = mice_.find(mouseScreen_);
    if (it == mice_.end()) it = mice_.find(LocalScreen);
    return it->second.PollInDriverUnits();
}

void HostPlatform::BeginInputWait() {
    outer_.BeginInputWait();
    // Input that came before the wait is taken in first, so it reaches the pointers before their
    // BeginWait.
    Intake();
    waiting_ = true;
    for (auto& [screen, mouse] : mice_) mouse.BeginWait();
}

void HostPlatform::EndInputWait() {
    outer_.EndInputWait();
    waiting_ = false;
    for (auto& [screen, mouse] : mice_) mouse.EndWait();
}

void HostPlatform::Tone(int hz) {
    outer_.Tone(hz);
    // The network hears only of changes: 440 asked for twice is sent once, while the outer
    // platform gets both calls.
    if (hz != lastTone_) network_.Tone(hz);
    lastTone_ = hz;
}

void HostPlatform::Silence() {
    outer_.Silence();
    if (lastTone_ != 0) network_.Tone(0);
    lastTone_ = 0;
}

void HostPlatform::Pump() {
    Show();
    outer_.Pump();
    Intake();
}

void HostPlatform::Idle() {
    Show();
    outer_.Idle();
    Intake();
}

void HostPlatform::Delay(int ms) {
    Show();
    outer_.Delay(ms);
    Intake();
}

bool HostPlatform::WaitForInput(int ms) {
    Show();
    // Only input the game takes ends the pause early: a joined screen's key
    // out of its turn wakes the outer wait but is dropped.
    const int64_t end = outer_.NowMs() + std::max(ms, 0);
    for (;;) {
        const bool came = outer_.WaitForInput(static_cast<int>(std::max<int64_t>(end - outer_.NowMs(), 0)));
        if (Intake()) return true;
        if (!came || outer_.NowMs() >= end) return false;
    }
}

int HostPlatform::Finish(const ProgramExit& end) {
    // The last picture goes out before Stop, while the network still carries it to the joined
    // screens.
    Show();
    network_.Stop();
    throw ProgramExit{end.code, end.report};
}

}  // namespace tw
