#pragma once

// What the benchmark programs share.

#include <algorithm>

// The middle value of the measured times (0 when there are none): one slow run, a
// cache filling or the machine busy for a moment, does not move it.
template <class Container>
double Median(Container values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
