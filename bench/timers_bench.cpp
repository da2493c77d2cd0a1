// How true the layer's timer keeps each interval of the game's speed
// schedule, measured through the real event loop.

#include <chrono>
#include <string>
#include <cstdlib>
#include <vector>

#include "bench/figures.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/interval_timer.h"

// Usage: tela_bench_timers [LABEL]; LABEL goes before each figure's name.
int main(int argc, char** argv)
{
    const std::string label = argc > 1 ? std::string(argv[1]) + " " : "";
#ifndef _WIN32
    // The final 0 keeps a platform already set in the environment. This has to run before the
    // application is constructed, because Qt picks its platform plugin then.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    platform::Application application(argv[0]);
    platform::Form window(application);
    platform::IntervalTimer timer(window, "Timer");

    constexpr int kTicks = 200;
    for (const unsigned interval : {150u, 100u, 80u, 60u, 40u, 30u, 20u, 10u}) {
        std::vector<double> periods_ms;
        // Declared outside the handler, which captures it by reference, so that each tick can
        // measure from the one before.
        auto last = std::chrono::steady_clock::now();
        timer.SetInterval(interval);
        timer.SetOnTimer([&](platform::Component*) {
            const auto now = std::chrono::steady_clock::now();
            periods_ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        last = std::chrono::steady_clock::now();
        // One period more than kTicks, since the first is dropped below: 201 collected leave 200.
        while (periods_ms.size() < kTicks + 1)
            application.HandleMessage();
        // The handler refers to this pass's periods_ms and last, so it must be detached before
        // they go out of scope.
        timer.SetOnTimer(nullptr);
        periods_ms.erase(periods_ms.begin());  // the first counts from the restart

        const double median = bench::Quantile(periods_ms, 0.5);
        // With 200 periods the nearest rank is 0.99 * 199 + 0.5, cut to index 197: the third
        // longest, so two outliers don't move it.
        const double p99 = bench::Quantile(periods_ms, 0.99);
        const double max = bench::Quantile(periods_ms, 1.0);
        const std::string name = label + "timer " + std::to_string(interval) + " ms";
        // At 10 ms the median must lie within 9.9 to 10.1 ms.
        bench::PrintFigure(name + ", median period", bench::Format("%.3f ms", median),
                           "within 1 %: " + bench::Format("%.2f", interval * 0.01),
                           std::abs(median - interval) <= interval * 0.01);
        bench::PrintFigure(name + ", p99 period", bench::Format("%.3f ms", p99),
                           "<= " + std::to_string(interval + 2) + " ms", p99 <= interval + 2.0);
        bench::PrintFigure(name + ", longest period", bench::Format("%.3f ms", max), "", true);
    }
}
