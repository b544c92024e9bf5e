// Start-up to a painted main window, against an empty Qt main window started the same way: both
// are fresh processes (the program's window, and an empty window in a program that links Qt
// Widgets only), run alternately so that the machine's state weighs on both alike.

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

extern char** environ;

namespace {

// Milliseconds from spawning the probe to its "painted" line; a negative figure when it failed.
double MillisecondsToPaint(const char* probePath) {
    std::array<int, 2> pipeEnds{};
    if (::pipe(pipeEnds.data()) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::array<char*, 2> arguments{const_cast<char*>(probePath), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, probePath, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    double elapsed = -1;
    if (spawned == 0) {
        char first = 0;
        if (::read(pipeEnds[0], &first, 1) == 1) {
            elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    ::close(pipeEnds[0]);
    return elapsed;
}

void BM_StartupToPaintedWindow(benchmark::State& state) {
    double window = 0;
    double empty = 0;
    for (auto _ : state) {
        const double emptyOnce = MillisecondsToPaint(TRACELET_STARTUP_EMPTY);
        const double windowOnce = MillisecondsToPaint(TRACELET_STARTUP_PROBE);
        if (emptyOnce < 0 || windowOnce < 0) {
            state.SkipWithError("the start-up probe did not paint");
            return;
        }
        empty += emptyOnce;
        window += windowOnce;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["window_ms"] = window / runs;
    state.counters["empty_ms"] = empty / runs;
    state.counters["ratio"] = window / empty;
}
BENCHMARK(BM_StartupToPaintedWindow)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
