// Receipts per second on one register when several processes make them at
// once: worker processes of this program, each with its own driver object,
// sharing the work of one round. The register's count must come out exact.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "Hosted.h"

namespace {

constexpr int32_t kRegister = 2;
constexpr int kReceiptsPerRound = 480;  // shared evenly by 1, 2, 4 or 8

int32_t Next(int32_t document) { return document >= 9999 ? 1 : document + 1; }

// Starts the workers and waits for all; false if any failed.
bool Round(int processes) {
    std::vector<pid_t> workers;
    for (int w = 0; w < processes; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            bool ok;
            {
                HostedObject hosted;
                ok = hosted.object.Created();
                for (int r = 0; ok && r < kReceiptsPerRound / processes; ++r)
                    ok = hosted.ProcessCheck(kRegister) > 0;
            }
            _exit(ok ? 0 : 1);
        }
        if (pid < 0) return false;
        workers.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : workers) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

void ReceiptsByProcesses(benchmark::State& state) {
    const int processes = static_cast<int>(state.range(0));
    // Loaded before the workers fork, so each starts with it.
    if (!Library().Loaded()) return state.SkipWithError(Library().Error().c_str());
    HostedObject counter;
    int32_t expected = counter.ProcessCheck(kRegister);
    for (auto _ : state) {
        if (!Round(processes)) return state.SkipWithError("a worker failed");
        for (int r = 0; r < kReceiptsPerRound; ++r) expected = Next(expected);
    }
    // A receipt lost or numbered twice shows here.
    if (counter.ProcessCheck(kRegister) != Next(expected))
        return state.SkipWithError("the register's count is off");
    state.counters["receipts/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kReceiptsPerRound, benchmark::Counter::kIsRate);
}
BENCHMARK(ReceiptsByProcesses)
    ->ArgName("processes")
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
