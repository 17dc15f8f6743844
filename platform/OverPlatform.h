// A machine that runs the game over another one, the outer platform: a
// recorded run, a shared game's host. What it leaves as it is goes to the
// outer one: the mouse pointer, the border, the tones and, unless it keeps
// them itself, the files.
#pragma once

#include "platform/Platform.h"

#include <memory>
#include <string>
#include <vector>

namespace tw {

class OverPlatform : public Platform {
public:
    // The outer platform meets the signals: the game's way out (its saving)
    // is handed to it.
    explicit OverPlatform(Platform& outer) : outer_(outer) {
        outer_.SetQuitHandler([this](int signal) { RunQuitHandler(signal); });
    }
    ~OverPlatform() override { outer_.SetQuitHandler(nullptr); }

    bool MouseReset() override { return outer_.MouseReset(); }
    void MouseShow() override { outer_.MouseShow(); }
    void MouseHide() override { outer_.MouseHide(); }
    void MouseWindow(int xMin, int xMax, int yMin, int yMax) override { outer_.MouseWindow(xMin, xMax, yMin, yMax); }
    void MouseMoveTo(int x, int y) override { outer_.MouseMoveTo(x, y); }
    void SetBorder(int colour) override {
        Platform::SetBorder(colour);
        outer_.SetBorder(colour);
    }
    void Tone(int hz) override { outer_.Tone(hz); }
    void Silence() override { outer_.Silence(); }

    FileStatus ReadWholeFile(const std::string& name, bool needWrite, std::vector<uint8_t>& out, int& error) override {
        return outer_.ReadWholeFile(name, needWrite, out, error);
    }
    int ReplaceFile(const std::string& name, const std::vector<uint8_t>& data) override {
        return outer_.ReplaceFile(name, data);
    }
    std::unique_ptr<FileLock> LockFile(const std::string& name, bool exclusive) override {
        return outer_.LockFile(name, exclusive);
    }
    int KeepSpareFile(const std::string& program, const std::string& name, const std::vector<uint8_t>& data,
                      std::string& place) override {
        return outer_.KeepSpareFile(program, name, data, place);
    }
    // A report on the score file speaks of the outer platform's files.
    std::string FilePlace() const override { return outer_.FilePlace(); }
    std::string FileAdvice(FileRemedy remedy) const override { return outer_.FileAdvice(remedy); }

protected:
    // Page 0, the cursor and its shape handed to the outer platform, which
    // shows them at its next present.
    void ShowOnOuter() {
        outer_.Cells(0) = Cells(0);
        outer_.SetCursorPos(CursorRow(), CursorCol());
        outer_.SetCursorShape(CursorShape());
    }

    Platform& outer_;
};

}  // namespace tw
