// What the Wine benchmarks time with: the performance counter and a median.
#pragma once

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

// Sorts its own copy, so the caller's order stays; needs at least one value.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    // Four values give middle 2: the mean of elements 1 and 2.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
