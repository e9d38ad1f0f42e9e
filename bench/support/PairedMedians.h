#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kestrova::bench {

// The median times (µs) of a measured path and its reference over the same runs, taken in turn so that both
// see the same cache and heap state; `ratio` is the figure each benchmark prints last.
struct PairedMedians {
    double measured = 0;
    double reference = 0;
    double ratio() const { return reference > 0 ? measured / reference : 0.0; }
};

template <class Measured, class Reference>
PairedMedians pairedMedians(int runs, Measured&& measured, Reference&& reference) {
    const auto micros = [](auto&& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(micros(measured));
        b.push_back(micros(reference));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

inline void printRatio(const PairedMedians& m) { std::printf("ratio %.3f\n", m.ratio()); }

} // namespace kestrova::bench
