/*
 * Carries pictures and tones from the guest link to the machine, then input back, one round per
 * Idle call; the loop's only way out is Fail.
 */
#include "platform/shared/Joiner.h"

#include "platform/OuterInput.h"

namespace tw {

void RunJoiner(Platform& machine, net::Guest& guest) {
    machine.WakeOn(guest.WakeFd());
    // The mouse counts all the while: the host's game decides what a click means.
    machine.BeginInputWait();
    // Lives outside the loop so that every TakeOuterInput call gets the same report.
    MouseLatch::Report lastMouse{};
    for (;;) {
        net::Picture picture;
        if (guest.TakePicture(picture)) {
            machine.Cells(0) = picture.cells;
            machine.SetCursorPos(picture.cursorRow, picture.cursorCol);
            machine.SetCursorShape(picture.cursorShape);
            if (picture.border != machine.Border()) machine.SetBorder(picture.border);
        }
        // Taken in order: 440 then 0 calls Tone(440), then Silence, in one pass.
        for (int hz : guest.TakeTones()) {
            if (hz > 0) machine.Tone(hz);
            else machine.Silence();
        }
        // Tested after the picture and tones, so those already taken reach the machine before Fail
        // ends the program.
        if (std::string why; guest.Ended(why)) {
            machine.WakeOn(-1);
            machine.Fail(why == net::GameEndedReason ? 0 : 1, "tumblewicket: " + why);
        }
        machine.Idle();
        for (const OuterInput& in : TakeOuterInput(machine, lastMouse)) {
            if (in.kind == OuterInput::Kind::Mouse) guest.SendMouse(in.buttons, in.row, in.col);
            else guest.SendKey(in.code, in.kind == OuterInput::Kind::Extended);
        }
    }
}

}  // namespace tw
