// The join code's check, and the waits that wrong codes earn their address,
// on times the tests give: nothing here waits.
#include "net/JoinCode.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

using namespace tw::net;
using namespace std::chrono_literals;

namespace {

// Covers equal codes, a difference in the first or last letter, and unequal lengths from both
// sides. Two empty codes count as the same, but an empty one matches no other.
TEST(JoinCode, OnlyTheWholeCodeIsTheSame) {
    const struct {
        // These are std::string and not plain pointers because one case holds a zero byte: its
        // expected code is five characters long, while a C string would end after "bcdf" and
        // compare equal.
        std::string given, expected;
        bool same;
    } cases[] = {
        {"bcdfghjk", "bcdfghjk", true},
        {"", "", true},
        {"bcdfghjx", "bcdfghjk", false},
        {"xcdfghjk", "bcdfghjk", false},
        {"bcdf", "bcdfghjk", false},       // a beginning of it
        {"bcdfghjkm", "bcdfghjk", false},  // it and more
        {"", "bcdfghjk", false},
        {"bcdf", "", false},
        // Shorter, with what is missing read as zeros, is still shorter.
        {"bcdf", std::string("bcdf\0", 5), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameCode(c.given, c.expected), c.same) << '"' << c.given << "\" for \"" << c.expected << '"';
}

using Clock = JoinPenalties::Clock;
const Clock::time_point T0{};  // the times below count from here
// The tables lean on how these values relate. Five wrong codes must still give 16 * First and six
// must give Longest, so Longest has to lie between 16 and 32 times First. An attempt at 1s is
// expected to find two waits already over, so First can be at most 500ms.
constexpr auto First = JoinPenalties::FirstPenalty;
constexpr auto Longest = JoinPenalties::LongestPenalty;
// The bound is inclusive: a wrong code still counts exactly Memory later and is gone one
// nanosecond after that.
constexpr auto Memory = JoinPenalties::PenaltyMemory;
constexpr auto MaxAddresses = JoinPenalties::MaxPenalisedAddresses;

TEST(JoinPenalties, EachWrongCodeDoublesTheWaitUpToTheLongest) {
    const struct {
        int wrong;
        Clock::duration wait;
    } cases[] = {
        {1, First}, {2, 2 * First}, {3, 4 * First}, {4, 8 * First}, {5, 16 * First},
        {6, Longest}, {7, Longest}, {40, Longest},
    };
    for (const auto& c : cases) {
        JoinPenalties penalties;
        // One attempt after another, each answered when it was due.
        Clock::time_point now = T0;
        for (int i = 0; i < c.wrong; ++i) {
            // Moving now to the due time keeps waits from piling up. For three wrong codes, now
            // goes T0, T0 + First, T0 + 3 * First, and the check below then finds a wait of 4 *
            // First.
            now = penalties.AnswerTime("a", now);
            penalties.WrongCode("a", now);
        }
        EXPECT_EQ(penalties.AnswerTime("a", now) - now, c.wait) << c.wrong << " wrong codes";
    }
}

// A course of attempts: a Hello comes in (and is answered when due) or its
// code turns out wrong; fillers are wrong codes from that many other
// addresses, one a millisecond from the time given.
struct Attempt {
    std::string address;
    Clock::duration at;
    // Counted from T0 like the time above it, not a length of wait: an attempt at 1s that waits 2
    // * First has 1s + 2 * First here.
    Clock::duration answered;
};
struct Wrong {
    std::string address;
    // When the code is found wrong. This step asks for no answer time itself, so a row may start
    // with one.
    Clock::duration at;
};
struct Fillers {
    size_t count;
    Clock::duration from;
};
using Step = std::variant<Attempt, Wrong, Fillers>;

std::string Filler(size_t i) { return "filler-" + std::to_string(i); }

TEST(JoinPenalties, WaitsFollowTheAddressAndAreForgotten) {
    // Steps of a row share one state, so their order matters. In the row about those waiting,
    // three attempts hold First, 2 * First and 3 * First; the wrong code at First would by itself
    // allow an answer at 3 * First, but the next attempt still gets 4 * First.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"an address never wrong is answered at once, however often",
         {Attempt{"a", 0s, 0s}, Attempt{"a", 0s, 0s}, Attempt{"a", 1s, 1s}}},
        {"a wrong code slows that address only",
         {Attempt{"a", 0s, 0s}, Wrong{"a", 0s}, Attempt{"b", 0s, 0s}, Attempt{"a", 0s, First}}},
        {"an attempt after the wait is over is answered at once",
         {Wrong{"a", 0s}, Attempt{"a", 5s, 5s}}},
        {"attempts side by side wait their turns",
         {Wrong{"a", 0s}, Attempt{"a", 0s, First}, Attempt{"a", 0s, 2 * First}, Attempt{"a", 0s, 3 * First}}},
        {"a queue's wrong codes lengthen the wait after it",
         {Wrong{"a", 0s}, Attempt{"a", 0s, First}, Attempt{"a", 0s, 2 * First}, Wrong{"a", First},
          Wrong{"a", 2 * First}, Attempt{"a", 2 * First, 2 * First + 4 * First}}},
        {"a wrong code lets no later attempt past those waiting",
         {Wrong{"a", 0s}, Attempt{"a", 0s, First}, Attempt{"a", 0s, 2 * First}, Attempt{"a", 0s, 3 * First},
          Wrong{"a", First}, Attempt{"a", First, 4 * First}}},
        {"a right code after wrong ones does not clear them",
         {Wrong{"a", 0s}, Attempt{"a", 0s, First}, Attempt{"a", 1s, 1s}, Wrong{"a", 1s},
          Attempt{"a", 1s, 1s + 2 * First}}},
        {"still remembered at the end of the memory",
         {Wrong{"a", 0s}, Wrong{"a", 0s}, Wrong{"a", 0s}, Attempt{"a", Memory, Memory}, Wrong{"a", Memory},
          Attempt{"a", Memory, Memory + 8 * First}}},
        {"forgotten after the memory: the wait starts again from the first",
         {Wrong{"a", 0s}, Wrong{"a", 0s}, Wrong{"a", 0s}, Attempt{"a", Memory + 1ns, Memory + 1ns},
          Wrong{"a", Memory + 1ns}, Attempt{"a", Memory + 1ns, Memory + 1ns + First}}},
        {"the memory runs from the last wrong code",
         {Wrong{"a", 0s}, Wrong{"a", Memory}, Attempt{"a", Memory + 1min, Memory + 1min},
          Wrong{"a", Memory + 1min}, Attempt{"a", Memory + 1min, Memory + 1min + 4 * First}}},
        // Remembered shows in a second attempt side by side: it waits.
        {"past the bound, the address wrong longest ago is forgotten",
         {Fillers{MaxAddresses, 1s}, Wrong{"a", 1min}, Attempt{Filler(0), 1min, 1min},
          Attempt{Filler(0), 1min, 1min}, Attempt{Filler(1), 1min, 1min}, Attempt{Filler(1), 1min, 1min + First},
          Attempt{"a", 1min, 1min + First}}},
        {"one wrong again lately is kept over older ones",
         {Wrong{"a", 0s}, Fillers{MaxAddresses - 1, 1s}, Wrong{"a", 1min}, Wrong{"b", 1min},
          Attempt{"a", 1min, 1min + 2 * First}, Attempt{Filler(0), 1min, 1min}, Attempt{Filler(0), 1min, 1min},
          Attempt{Filler(1), 1min, 1min}, Attempt{Filler(1), 1min, 1min + First}}},
        {"an address remembered already takes no other's place",
         {Fillers{MaxAddresses, 1s}, Wrong{Filler(7), 1min}, Attempt{Filler(0), 1min, 1min},
          Attempt{Filler(0), 1min, 1min + First}}},
    };
    for (const auto& c : cases) {
        JoinPenalties penalties;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (const auto* a = std::get_if<Attempt>(&step)) {
                // Asking also takes a turn for a remembered address, so each attempt must call
                // this exactly once; a second call for the same attempt would push later answers
                // back.
                EXPECT_EQ(penalties.AnswerTime(a->address, T0 + a->at), T0 + a->answered) << c.what << ", step " << i;
            } else if (const auto* w = std::get_if<Wrong>(&step)) {
                penalties.WrongCode(w->address, T0 + w->at);
            } else {
                // The last alternative is taken for granted: a fourth kind of step would throw
                // here until it gets its own branch.
                const auto& f = std::get<Fillers>(step);
                // Distinct times give the fillers a definite age, with Filler(0) the oldest. From
                // 1s, Filler(7) is wrong at 1.007s. The rows need the last filler to fall before
                // 1min, when their next steps happen.
                for (size_t n = 0; n < f.count; ++n) penalties.WrongCode(Filler(n), T0 + f.from + n * 1ms);
            }
        }
    }
}

}  // namespace
