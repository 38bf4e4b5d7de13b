// Runs every benchmark, then prints the ratios they exist for.
#include <cstdio>

#include "Hosted.h"
#include "Ratios.h"

// Both sides of a ratio come from the same run. A filter that leaves one side out drops that line
// instead of dividing by zero.
int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so whatever is left after it is
    // unknown and ends the program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Has to come before the benchmarks run, since they build their state file paths from this
    // folder.
    std::printf("State files under %s\n", UseBenchFolder().c_str());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Gives 0 for a benchmark that did not run, which is what the checks below test for.
    auto ns = [&](const char* name) { return reporter.Nanoseconds(name); };
    std::printf("\n== Ratios\n");
    double receipt = ns("ProcessCheckThroughTables"), floor = ns("Floor/durable");
    // A receipt of 230 us over a floor of 200 us prints 1.15.
    if (receipt > 0 && floor > 0)
        std::printf("ProcessCheck / floor: %.2f (goal 1.15 or less; ProcessCheck %.1f us, floor %.1f us)\n",
                    receipt / floor, receipt / 1e3, floor / 1e3);
    // Each kind of call against the floor, with its goal.
    const struct {
        // The goal is text that is only printed; missing it does not change the exit code.
        const char *benchmark, *label, *goal;
    } kAgainstFloor[] = {
        {"ProcessCheckEveryRule", "ProcessCheck, every rule on", "1.15"},
        {"ProcessCheckTMyClass4", "ProcessCheck of TMyClass4, XML out", "1.3"},
        {"ProcessCheckOffline", "ProcessCheck of TMyClass4, operator offline", "1.3"},
        {"MarkingCheckRound", "marking check round (RequestKM, GetProcessingKMResult, ConfirmKM)", "3"},
    };
    for (const auto& row : kAgainstFloor) {
        double made = ns(row.benchmark);
        if (made > 0 && floor > 0)
            std::printf("%s / floor: %.2f (goal %s or less; %.1f us)\n", row.label, made / floor,
                        row.goal, made / 1e3);
    }
    double unflushed = ns("Floor/folder_not_flushed");
    if (receipt > 0 && unflushed > 0)
        std::printf("ProcessCheck / floor without the folder flushed: %.2f (%.1f us)\n",
                    receipt / unflushed, unflushed / 1e3);

    if (ns("ReceiptPart/lock") > 0)
        std::printf("a receipt's parts: lock %.1f us, read %.1f us, save %.1f us, record %.1f us\n",
                    ns("ReceiptPart/lock") / 1e3, ns("ReceiptPart/read") / 1e3,
                    ns("ReceiptPart/save") / 1e3, ns("ReceiptPart/record") / 1e3);

    // Both loops release the returned value, so the difference leaves the cost of the tables: 50
    // ns against 30 ns prints 20 ns.
    double tables = ns("GetVersionThroughTables"), direct = ns("GetVersionDirect");
    if (tables > 0 && direct > 0)
        std::printf("bridge overhead per call: %.1f ns (CallAsFunc %.1f ns, handler alone %.1f ns)\n",
                    tables - direct, tables, direct);
    for (const char* name : {"FindMethod/first_english", "FindMethod/last_english",
                             "FindMethod/first_russian", "FindMethod/last_russian"})
        if (ns(name) > 0) std::printf("%s: %.1f ns\n", name, ns(name));

    // The library builds this name from the function, ArgName, the argument and UseRealTime; a
    // change to any of them there has to be made here too.
    const char* kOne = "ReceiptsByProcesses/processes:1/real_time";
    double one = reporter.Counter(kOne, "receipts/s");
    // The count printed is the single character after the first colon, 4 for
    // processes:4/real_time, so a count of ten or more would need a longer cut.
    for (const char* name : {kOne, "ReceiptsByProcesses/processes:2/real_time",
                             "ReceiptsByProcesses/processes:4/real_time",
                             "ReceiptsByProcesses/processes:8/real_time"}) {
        double rate = reporter.Counter(name, "receipts/s");
        if (rate > 0 && one > 0)
            std::printf("receipts/s, one register, %s processes: %.0f (%.2f of one process)\n",
                        std::string(name).substr(std::string(name).find(':') + 1, 1).c_str(), rate,
                        rate / one);
    }
    return 0;
}
