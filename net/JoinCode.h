// How the host checks a join code: compared in the same time whatever was
// given, and wrong codes slowing down the address that sent them.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace tw::net {

// The same time whatever the given code, so that timing tells nothing about
// how much of it was right.
bool SameCode(const std::string& given, const std::string& expected);

// Wrong join codes from one address: each further attempt from it waits
// FirstPenalty, doubled per wrong code up to LongestPenalty; forgotten after
// PenaltyMemory without a wrong code. The time is given to every call, so
// that the host passes the clock's and a test its own.
class JoinPenalties {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds FirstPenalty{250};
    static constexpr std::chrono::seconds LongestPenalty{8};
    static constexpr std::chrono::minutes PenaltyMemory{10};
    // A flood of addresses cannot grow the host without end: past this many
    // the one wrong longest ago is forgotten.
    static constexpr size_t MaxPenalisedAddresses = 4096;

    // When a Hello from this address, come in now, may be answered: now,
    // unless the address gave wrong codes; then one attempt after another,
    // each later.
    Clock::time_point AnswerTime(const std::string& address, Clock::time_point now);
    // The Hello from this address answered now had a wrong code.
    void WrongCode(const std::string& address, Clock::time_point now);

private:
    struct Penalty {
        int wrong = 0;
        Clock::time_point lastWrong{}, next{};
    };
    std::map<std::string, Penalty> penalties_;
};

}  // namespace tw::net
