// The machine of a shared game's host: the game runs on it, and it runs on
// the host's own terminal (the outer platform), which shows the screen, plays
// the tones and gives the local keyboard and mouse. Each present also goes
// to the network, and the joined screens' keys and clicks come in beside the
// local ones, each marked with its screen; the game says whose it takes.
//
// Runs inside the outer platform's Run:
//     outer.Run([&] { host.Run(RunProgram); });
#pragma once

#include "net/Link.h"
#include "platform/KeyBuffer.h"
#include "platform/MouseLatch.h"
#include "platform/OverPlatform.h"

#include <map>
#include <set>
#include <string>

namespace tw {

class HostPlatform final : public OverPlatform {
public:
    HostPlatform(Platform& outer, net::Host& network);
    ~HostPlatform() override;

    // ---- Platform ---------------------------------------------------------
    int DisplayType() const override { return outer_.DisplayType(); }
    void Pump() override;
    bool KeyWaiting() override { return keys_.Waiting(); }
    uint8_t ReadKey() override { return keys_.Read(); }
    int KeyScreen() const override { return keys_.FrontScreen(); }
    int MouseScreen() const override { return mouseScreen_; }
    void LetAnswer(int screen) override { answering_ = screen; }
    bool ScreenPresent(int screen) const override {
        return screen == LocalScreen || present_.count(screen) != 0;
    }

    DriverMouse MouseStatus() override;
    void BeginInputWait() override;
    void EndInputWait() override;

    void Tone(int hz) override;
    void Silence() override;
    void Delay(int ms) override;
    bool WaitForInput(int ms) override;
    int64_t NowMs() override { return outer_.NowMs(); }
    void Idle() override;
    void Randomize() override { outer_.Randomize(); }
    int Random(int n) override { return outer_.Random(n); }
    Date Today() override { return outer_.Today(); }
    std::string CurrentDirectory() override { return outer_.CurrentDirectory(); }
    // The score file and the spare copies are the host's own: the outer
    // platform's.

protected:
    // The joined screens are told the game has ended, then the end goes on
    // to the outer platform (thrown again, for its Run).
    int Finish(const ProgramExit& end) override;

private:
    bool Allowed(int screen) const { return answering_ == AnyScreen || answering_ == screen; }
    // Page 0 to the host's terminal and to the network.
    void Show();
    // What came in from the local keyboard and mouse and from the network,
    // delivered as this machine's input when its screen may answer; whether
    // any was.
    bool Intake();
    void DeliverMouse(int screen, int buttons, int row, int col);
    // The outer platform's window title names the screens joined.
    void ReportGuests();
    // The game's number for a network screen: the network gives a number
    // that has been free a long time to a new screen, and the game must not
    // take that screen for the one that left (and hand it its seat).
    int GameScreen(const net::ScreenEvent& e);

    net::Host& network_;
    KeyBuffer keys_;
    std::map<int, MouseLatch> mice_;  // one pointer for each screen
    MouseLatch::Report lastLocalMouse_{};
    bool waiting_ = false;            // an input wait runs
    int mouseScreen_ = LocalScreen;
    int answering_ = AnyScreen;
    std::set<int> present_;
    std::map<net::ScreenId, int> gameScreens_;
    int nextGameScreen_ = 1;
    int lastTone_ = 0;
};

}  // namespace tw
