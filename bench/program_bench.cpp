// A whole program as a user runs it, on the X display in $DISPLAY: the time
// from its start to the end of its first paint, its CPU use over 20 seconds
// of running and its peak resident memory.
//
// Usage: tela_bench_program NAME [--targets] [--with-wineserver] [--x-server=PID] PROGRAM [ARGUMENTS...]
// The program prints a line starting "painted" when its first paint ends.
// With --targets, the figures are held against the game's targets. With
// --with-wineserver (a Windows program under Wine), the CPU of the Wine
// server the program's prefix runs is measured too: it carries the
// program's timers and messages. With --x-server=PID, the CPU of the X
// server the program shows its window on, which puts its pictures on the
// screen.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/figures.h"

namespace {

long long MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// User and system CPU time of a process, in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory of a process, in MiB.
double PeakRssMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Times the process's main thread has been switched out, waiting or not.
long ContextSwitches(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long switches = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            switches += std::stol(line.substr(line.find(':') + 1));
    }
    return switches;
}

} // namespace

// The process of the Wine server, by its name.
pid_t WineServer()
{
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        std::ifstream comm(process.path() / "comm");
        std::string name;
        if (comm >> name && name.rfind("wineserver", 0) == 0)
            return static_cast<pid_t>(std::stol(process.path().filename().string()));
    }
    return 0;
}

int main(int argc, char** argv)
{
    int first = 2;
    bool targets = false;
    bool with_wineserver = false;
    pid_t x_server = 0;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        targets = targets || std::strcmp(argv[first], "--targets") == 0;
        with_wineserver = with_wineserver || std::strcmp(argv[first], "--with-wineserver") == 0;
        if (std::strncmp(argv[first], "--x-server=", 11) == 0)
            x_server = static_cast<pid_t>(std::atol(argv[first] + 11));
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s NAME [--targets] [--with-wineserver] [--x-server=PID] PROGRAM [ARGUMENTS...]\n",
                     argv[0]);
        return 2;
    }
    const std::string name = argv[1];

    int output[2];
    if (pipe(output) != 0)
        return 1;
    const long long started = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    close(output[1]);

    // The first paint's end is when its line arrives: the same clock for
    // programs of either system.
    char line[128] = {};
    FILE* from_program = fdopen(output[0], "r");
    while (fgets(line, sizeof line, from_program) != nullptr && std::strncmp(line, "painted", 7) != 0) {
    }
    const double first_paint_ms = (MonotonicNs() - started) / 1e6;

    // The first seconds settle; then 20 seconds of play are measured.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const pid_t server = with_wineserver ? WineServer() : x_server;
    const double server_before = server != 0 ? CpuSeconds(server) : 0;
    const double cpu_before = CpuSeconds(pid);
    const long switches_before = ContextSwitches(pid);
    const long long measured_from = MonotonicNs();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const double seconds = (MonotonicNs() - measured_from) / 1e9;
    const double cpu_percent = 100.0 * (CpuSeconds(pid) - cpu_before) / seconds;
    const double server_percent = server != 0 ? 100.0 * (CpuSeconds(server) - server_before) / seconds : 0;
    const double switches_per_second =
        (ContextSwitches(pid) - switches_before) / ((MonotonicNs() - measured_from) / 1e9);
    const double rss = PeakRssMiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    bench::PrintFigure(name + ", start to first paint", bench::Format("%.1f ms", first_paint_ms),
                       targets ? "< 200 ms" : "", !targets || first_paint_ms < 200);
    bench::PrintFigure(name + ", peak resident memory", bench::Format("%.1f MiB", rss), targets ? "< 45 MiB" : "",
                       !targets || rss < 45);
    bench::PrintFigure(name + ", CPU over 20 s", bench::Format("%.2f %% of a core", cpu_percent),
                       targets ? "< 3 %" : "", !targets || cpu_percent < 3);
    if (server != 0) {
        bench::PrintFigure(name + (with_wineserver ? ", its Wine server's CPU" : ", its X server's CPU"),
                           bench::Format("%.2f %% of a core", server_percent), "", true);
    }
    bench::PrintFigure(name + ", main thread switched out", bench::Format("%.0f /s", switches_per_second), "",
                       true);
    std::printf("%s-figures %.3f %.3f %.3f %.3f\n", name.c_str(), first_paint_ms, rss, cpu_percent, server_percent);
}
