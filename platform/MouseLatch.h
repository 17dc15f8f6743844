// The mouse status that belongs to the wait that is running, for the
// backends: they tell it every change of the buttons as it comes in and read
// it back one report per poll.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <deque>

namespace tw {

class MouseLatch {
public:
    struct Report {
        int buttons = 0, x = 0, y = 0;
    };

    explicit MouseLatch(int x = 0, int y = 0) : physical_{0, x, y}, current_{0, x, y} {}

    // A button already down when the wait begins is the earlier wait's: it
    // reads as up until it has been released.
    void BeginWait() {
        reports_.clear();
        heldOver_ = physical_.buttons;
        current_ = {0, physical_.x, physical_.y};
        waiting_ = true;
    }

    // What was not polled during the wait goes with it.
    void EndWait() {
        reports_.clear();
        current_ = {0, physical_.x, physical_.y};
        waiting_ = false;
    }

    // The buttons now down and where the pointer is.
    void Change(int buttons, int x, int y) {
        physical_ = {buttons, x, y};
        heldOver_ &= buttons;
        if (!waiting_) return;  // a press made while nothing waits is dropped
        // Every change is kept until polled, so a tap between two polls
        // still reads once as a press.
        if (reports_.size() >= MaxReports) reports_.pop_front();
        reports_.push_back({buttons & ~heldOver_, x, y});
    }

    Report Poll() {
        if (!reports_.empty()) {
            current_ = reports_.front();
            reports_.pop_front();
        }
        return current_;
    }

    // For a latch that keeps cells counted from 1: one poll, given in the
    // mouse driver's units (8 to a cell, counted from 0).
    DriverMouse PollInDriverUnits() {
        const Report report = Poll();
        return {report.buttons, (report.x - 1) * 8, (report.y - 1) * 8};
    }

    bool ReportWaiting() const { return !reports_.empty(); }
    int Buttons() const { return physical_.buttons; }

private:
    static constexpr size_t MaxReports = 32;
    Report physical_;
    Report current_;
    std::deque<Report> reports_;
    int heldOver_ = 0;
    bool waiting_ = false;
};

}  // namespace tw
