// How soon a program's window is on the screen, seen from outside as a
// player sees it: the time from the program's start until the X server maps
// its first top-level window, on the display in $DISPLAY (with no window
// manager, which would add its own delay). The median of several starts,
// each program ended once its window is there.
//
// Usage: tela_bench_window NAME [--against-floor MS] PROGRAM [ARGUMENTS...]
// Prints the figure, held against the floor's median + 20 ms where given,
// then a line "NAME-window MS".

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"

namespace {

constexpr int kStarts = 7;

double MonotonicMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One start: milliseconds until the first top-level window is mapped, or a
// negative number if none came within ten seconds.
double OneStart(xcb_connection_t* connection, xcb_window_t root, char** program)
{
    const double started = MonotonicMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    double mapped = -1;
    const int descriptor = xcb_get_file_descriptor(connection);
    while (mapped < 0 && MonotonicMs() - started < 10000) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection), &std::free);
        if (!event) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(descriptor, &readable);
            timeval wait{0, 10000};
            select(descriptor + 1, &readable, nullptr, nullptr, &wait);
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        if (map->event == root && !map->override_redirect)
            mapped = MonotonicMs() - started;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return mapped;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 2;
    double floor_ms = -1;
    if (argc > 3 && std::strcmp(argv[2], "--against-floor") == 0) {
        floor_ms = std::atof(argv[3]);
        first = 4;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s NAME [--against-floor MS] PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "%s: no X display\n", argv[0]);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> samples;
    for (int start = 0; start < kStarts; ++start) {
        const double ms = OneStart(connection, root, argv + first);
        if (ms >= 0)
            samples.push_back(ms);
    }
    xcb_disconnect(connection);
    if (samples.empty()) {
        std::fprintf(stderr, "%s: %s never mapped a window\n", argv[0], argv[first]);
        return 1;
    }

    const double median = bench::Quantile(samples, 0.5);
    const bool against_floor = floor_ms >= 0;
    bench::PrintFigure(name + ", start to window on the screen, median", bench::Format("%.1f ms", median),
                       against_floor ? bench::Format("<= floor + 20: %.1f", floor_ms + 20) : "",
                       !against_floor || median <= floor_ms + 20);
    std::printf("%s-window %.3f\n", name.c_str(), median);
    return 0;
}
