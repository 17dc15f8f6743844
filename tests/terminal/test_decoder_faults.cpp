// Faults the fuzzing of the key decoder found, kept as plain cases.
#include "platform/terminal/InputDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

// A NUL byte (Ctrl-@, Ctrl-Space) once came out as an extended key with
// scan code 0, which no PC keyboard gives and the game read as key 128.
TEST(DecoderFaults, NulByteIsCtrlAtAsThePcGivesIt) {
    for (std::string bytes : {std::string(1, '\0'), std::string("a\0b", 3), std::string(",\0" "2\0", 4)}) {
        InputDecoder d;
        d.Feed(bytes, 0);
        d.Expire(1000);
        for (const InputEvent& e : d.Take()) {
            ASSERT_EQ(e.kind, InputEvent::Kind::Key);
            if (e.ch == 0) {
                EXPECT_EQ(e.scan, 3) << "a NUL byte in " << bytes.size() << " bytes";
            }
        }
    }
    InputDecoder d;
    d.Feed(std::string(1, '\0'), 0);
    EXPECT_EQ(d.Take(), std::vector<InputEvent>{InputEvent::Extended(3)});
}

}  // namespace
}  // namespace tw
