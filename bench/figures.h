#pragma once

// The table every benchmark prints: a figure, its target, and whether the
// target is met (nothing where it has none), one row a figure, which
// bench/table.js lays out. Benchmarks report; they never fail on a figure.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline void PrintFigure(const std::string& figure, const std::string& value, const std::string& target, bool met)
{
    std::printf("| %s | %s | %s | %s |\n", figure.c_str(), value.c_str(), target.c_str(),
                target.empty() ? "" : met ? "met" : "MISSED");
    std::fflush(stdout);
}

inline std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The q-quantile (0..1) of the samples, nearest rank.
inline double Quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[rank];
}

} // namespace bench
