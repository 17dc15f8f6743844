/*
 * Compares join codes byte by byte and keeps a schedule of waits per address, which WrongCode
 * lengthens and AnswerTime consults, moving it on by one turn per call.
 */
#include "net/JoinCode.h"

#include <algorithm>

namespace tw::net {

bool SameCode(const std::string& given, const std::string& expected) {
    unsigned diff = given.size() != expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : 0;
        diff |= static_cast<unsigned char>(g ^ expected[i]);
    }
    return diff == 0;
}

namespace {

// Expects wrong to be at least 1, which WrongCode ensures by counting before it asks. One wrong
// code gives 250 ms, two give 500 ms, and six reach the 8 s limit; capping the shift at 8 keeps
// the multiplication small however long the count grows.
JoinPenalties::Clock::duration Delay(int wrong) {
    return std::min<JoinPenalties::Clock::duration>(
        JoinPenalties::FirstPenalty * (1 << std::min(wrong - 1, 8)), JoinPenalties::LongestPenalty);
}

}  // namespace

JoinPenalties::Clock::time_point JoinPenalties::AnswerTime(const std::string& address, Clock::time_point now) {
    auto it = penalties_.find(address);
    if (it == penalties_.end()) return now;
    Penalty& p = it->second;
    if (now - p.lastWrong > PenaltyMemory) {
        penalties_.erase(it);
        return now;
    }
    // Attempts made side by side wait their turns.
    const auto at = std::max(now, p.next);
    p.next = at + Delay(p.wrong);
    return at;
}

void JoinPenalties::WrongCode(const std::string& address, Clock::time_point now) {
    if (penalties_.size() >= MaxPenalisedAddresses && !penalties_.count(address)) {
        auto oldest = std::min_element(penalties_.begin(), penalties_.end(), [](const auto& a, const auto& b) {
            return a.second.lastWrong < b.second.lastWrong;
        });
        penalties_.erase(oldest);
    }
    Penalty& p = penalties_[address];
    ++p.wrong;
    p.lastWrong = now;
    // Taking the later time keeps the turns AnswerTime has already handed out, so another wrong
    // code never brings the next answer forward.
    p.next = std::max(p.next, p.lastWrong + Delay(p.wrong));
}

}  // namespace tw::net
