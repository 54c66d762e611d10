// What the Wine benchmarks time with: the performance counter, a median, and pairs
// timed alternately.
#pragma once

#include "benchmarks/sections.h"

#include <windows.h>

#include <algorithm>
#include <vector>

// Differences between two readings give elapsed time, since the counter's zero is arbitrary; its
// fixed frequency is queried once, on the first call.
inline double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The medians, in microseconds, of one call of each side, timed pair by pair: A B, then
// B A, and so on, each call on its own, so that both sides meet the same state of the
// machine and a load that comes and goes weighs on both alike. before(side) runs untimed
// ahead of each call (a text to put back in a buffer). Both sides run once untimed first.
struct AlternateMedians {
    double a, b;
};

template <typename SideA, typename SideB, typename Before>
AlternateMedians TimeAlternately(int pairs, SideA a, SideB b, Before before) {
    before(0);
    a();
    before(1);
    b();
    std::vector<double> aTimes, bTimes;
    for (int pair = 0; pair < pairs; ++pair) {
        for (int half = 0; half < 2; ++half) {
            int side = (half == 0) == (pair % 2 == 0) ? 0 : 1;
            before(side);
            double start = Seconds();
            if (side == 0) a();
            else b();
            (side == 0 ? aTimes : bTimes).push_back((Seconds() - start) * 1e6);
        }
    }
    return {Median(aTimes), Median(bTimes)};
}

template <typename SideA, typename SideB>
AlternateMedians TimeAlternately(int pairs, SideA a, SideB b) {
    return TimeAlternately(pairs, a, b, [](int) {});
}
