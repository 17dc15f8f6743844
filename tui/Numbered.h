// A fixed row of N entries numbered 1 to N, as the player counts seats,
// doors, dice and lines of the top ten. Every index is checked: a number
// outside 1..N throws instead of reaching a neighbour.
#pragma once

#include <array>
#include <cstddef>

namespace tw {

template <class T, int N>
class Numbered {
public:
    constexpr Numbered() = default;
    // All N entries in order, entry 1 first: Numbered<int, 2> dice{3, 6}.
    template <class... V>
        requires(sizeof...(V) == N)
    constexpr Numbered(V... entries) : items_{T(entries)...} {}

    T& operator[](int n) { return items_.at(Slot(n)); }
    const T& operator[](int n) const { return items_.at(Slot(n)); }
    static constexpr int size() { return N; }
    void fill(const T& value) { items_.fill(value); }
    bool operator==(const Numbered&) const = default;

    // Over the N real entries, entry 1 first.
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    // Entry 0 wraps to a huge slot, so at() refuses it like any other stray.
    static constexpr std::size_t Slot(int n) { return static_cast<std::size_t>(n - 1); }
    std::array<T, N> items_{};
};

}  // namespace tw
