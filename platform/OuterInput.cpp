/*
 * Drains the outer platform's waiting keys, then its mouse, into one list; the caller keeps
 * lastMouse between calls, as only changes from it are reported.
 */
#include "platform/OuterInput.h"

#include <algorithm>

namespace tw {

std::vector<OuterInput> TakeOuterInput(Platform& outer, MouseLatch::Report& lastMouse) {
    std::vector<OuterInput> taken;
    while (outer.KeyWaiting()) {
        const uint8_t code = outer.ReadKey();
        if (code != 0) {
            taken.push_back({OuterInput::Kind::Character, code});
        } else if (outer.KeyWaiting()) {
            // An extended key takes two reads, 0 and then its scan code; a 0 with nothing after it
            // is dropped.
            if (const uint8_t scan = outer.ReadKey(); scan != 0) taken.push_back({OuterInput::Kind::Extended, scan});
        }
    }
    // A bounded number of polls: a mouse that reports without end cannot
    // hold up the pump.
    for (int polls = 0; polls < 64; ++polls) {
        const DriverMouse m = outer.MouseStatus();
        // Driver x 17 becomes 17 / 8 + 1 = column 3.
        const MouseLatch::Report cell{m.buttons & 7, std::clamp(m.x / 8 + 1, 1, ScreenColCount),
                                      std::clamp(m.y / 8 + 1, 1, ScreenRowCount)};
        // A repeated report ends the polling, so a still mouse adds nothing.
        if (cell.buttons == lastMouse.buttons && cell.x == lastMouse.x && cell.y == lastMouse.y) break;
        lastMouse = cell;
        taken.push_back({OuterInput::Kind::Mouse, 0, cell.buttons, cell.y, cell.x});
    }
    return taken;
}

}  // namespace tw
