// What the game's handlers and the board's painting cost, on a board with a
// realistic load of obstacles, in the real (offscreen) window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <map>
#include <string>
#include <vector>
#include <cstdlib>
#include <memory>

#include "app/tela.h"
#include "bench/figures.h"
#include "bench/traffic.h"
#include "game/board.h"
#include "game/spawner.h"
#include "platform/application.h"
#include "platform/runtime.h"

namespace {

platform::Application* application = nullptr;

QWidget* Widget(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* child = window->findChild<QWidget*>(name))
            return child;
    }
    return nullptr;
}

// The game in its shown window, its timers calling nothing: the benchmarks
// call the handlers themselves.
struct Game {
    Game()
    {
        platform::UseRandomSource(traffic);
        window = std::make_unique<game::Ttela>(*application);
        window->Show();
        window->Timer.SetOnTimer(nullptr);
        window->timer_score.SetOnTimer(nullptr);
        draw_cell = window->mat.OnDrawCell;
        Paint();
        // Play until the traffic is as dense as it gets: each obstacle car
        // lives 64 ticks, and about one comes every six ticks.
        for (int tick = 0; tick < 200; ++tick) {
            window->TimerTimer(&window->Timer);
            Paint();
        }
    }

    // Counts every cell the board paints from now on into `painted`, until
    // StopCounting.
    void CountPaintedCells(int& painted)
    {
        window->mat.OnDrawCell = [&painted, draw = draw_cell](platform::Component* sender, int column, int row,
                                                              platform::Rect rect, platform::CellState state) {
            ++painted;
            draw(sender, column, row, rect, state);
        };
    }
    void StopCounting() { window->mat.OnDrawCell = draw_cell; }

    // Lets the window repaint what the last handler changed: runs the event
    // loop until nothing is left to do.
    static void Paint() { QCoreApplication::processEvents(QEventLoop::AllEvents, 100); }

    TrafficBesideTheCar traffic;
    std::unique_ptr<game::Ttela> window;
    decltype(window->mat.OnDrawCell) draw_cell;
};

Game* the_game = nullptr;

// Times one call of `handler` per iteration; the repaint that follows each
// call runs between iterations, untimed.
template <class Handler>
void TimeEach(benchmark::State& state, Handler handler)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        handler();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Game::Paint();
    }
}

void GameTick(benchmark::State& state)
{
    Game& g = *the_game;
    TimeEach(state, [&] { g.window->TimerTimer(&g.window->Timer); });
}
BENCHMARK(GameTick)->UseManualTime();

void Steering(benchmark::State& state)
{
    Game& g = *the_game;
    // Back and forth between its start and the next column, clear of the
    // traffic.
    TimeEach(state, [&] {
        char16_t key = g.window->mat.Cells(15, 61) == "C" ? u'd' : u'a';
        g.window->matKeyPress(&g.window->mat, key);
    });
}
BENCHMARK(Steering)->UseManualTime();

void Spawner(benchmark::State& state)
{
    TimeEach(state, [] { game::spawn_obstacle(); });
}
BENCHMARK(Spawner)->UseManualTime();

void ScoreTick(benchmark::State& state)
{
    Game& g = *the_game;
    TimeEach(state, [&] { g.window->timer_scoreTimer(&g.window->timer_score); });
}
BENCHMARK(ScoreTick)->UseManualTime();

// The whole board painted and put on the screen again, as a change of its
// colour asks.
void FullRepaint(benchmark::State& state)
{
    Game& g = *the_game;
    for (auto _ : state) {
        g.window->mat.SetColor(platform::clSilver);
        Game::Paint();
    }
}
BENCHMARK(FullRepaint);

void TickRepaint(benchmark::State& state)
{
    Game& g = *the_game;
    for (auto _ : state) {
        g.window->TimerTimer(&g.window->Timer);
        const auto start = std::chrono::steady_clock::now();
        Game::Paint();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(TickRepaint)->UseManualTime();

// Keeps the median of each benchmark's repetitions, for the table of targets.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians_ns[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    std::map<std::string, double> medians_ns;
};

// Over many ticks of play: does each repaint paint exactly the cells whose
// text the tick changed?
void CheckRepaintedCells()
{
    Game& g = *the_game;
    int painted = 0;
    g.CountPaintedCells(painted);
    constexpr int kTicks = 2000;
    int mismatches = 0;
    long changed_total = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        std::vector<std::string> before;
        for (int row = 0; row < 65; ++row) {
            for (int column = 0; column < 30; ++column)
                before.push_back(g.window->mat.Cells(column, row));
        }
        g.window->TimerTimer(&g.window->Timer);
        int changed = 0;
        for (int row = 0; row < 65; ++row) {
            for (int column = 0; column < 30; ++column)
                changed += g.window->mat.Cells(column, row) != before[static_cast<std::size_t>(row * 30 + column)];
        }
        painted = 0;
        Game::Paint();
        mismatches += painted != changed;
        changed_total += changed;
    }
    g.StopCounting();
    bench::PrintFigure("cells painted after a tick = cells changed",
                       bench::Format("%.0f", kTicks - mismatches) + "/" + std::to_string(kTicks) + " ticks",
                       "every tick", mismatches == 0);
    bench::PrintFigure("  cells changed by a tick, mean", bench::Format("%.1f", double(changed_total) / kTicks), "",
                       true);
}

// From a typed character's arrival at the board to the end of the repaint
// that shows the car in its new place.
void MeasureInputLatency()
{
    Game& g = *the_game;
    QWidget* board = Widget("mat");
    int painted = 0;
    g.CountPaintedCells(painted);
    std::vector<double> latencies_ms;
    for (int press = 0; press < 2000; ++press) {
        const QString key = g.window->mat.Cells(15, 61) == "C" ? "d" : "a";
        Game::Paint();
        painted = 0;
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::postEvent(board, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key));
        while (painted < 10)  // the cells the car leaves and enters
            QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        latencies_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    g.StopCounting();
    const double p99 = bench::Quantile(latencies_ms, 0.99);
    bench::PrintFigure("input latency, key to painted car, median",
                       bench::Format("%.3f ms", bench::Quantile(latencies_ms, 0.5)), "", true);
    bench::PrintFigure("input latency, key to painted car, p99", bench::Format("%.3f ms", p99), "< 2 ms", p99 < 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argv[0]);
    application = &app;
    Game game;
    the_game = &game;

    std::vector<char*> arguments(argv, argv + argc);
    // Ten runs of 50 ms of measured time each; a median over them.
    char repetitions[] = "--benchmark_repetitions=10";
    char min_time[] = "--benchmark_min_time=0.05";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions, min_time, aggregates});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    const auto median_us = [&](const char* name) { return reporter.medians_ns[name] / 1000.0; };
    bench::PrintFigure("game tick (TimerTimer), median", bench::Format("%.2f us", median_us("GameTick")), "< 5 us",
                       median_us("GameTick") < 5.0);
    bench::PrintFigure("steering (matKeyPress), median", bench::Format("%.2f us", median_us("Steering")), "", true);
    bench::PrintFigure("spawner (spawn_obstacle), median", bench::Format("%.2f us", median_us("Spawner")), "", true);
    bench::PrintFigure("score tick (timer_scoreTimer), median", bench::Format("%.2f us", median_us("ScoreTick")), "",
                       true);
    bench::PrintFigure("full repaint of 1950 cells, median", bench::Format("%.1f us", median_us("FullRepaint")),
                       "< 1000 us", median_us("FullRepaint") < 1000.0);
    bench::PrintFigure("repaint after a tick, median", bench::Format("%.1f us", median_us("TickRepaint")),
                       "< 100 us", median_us("TickRepaint") < 100.0);
    CheckRepaintedCells();
    MeasureInputLatency();
}
