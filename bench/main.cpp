// Runs every benchmark, then prints the ratios they exist for.
#include <cstdio>

#include "Ratios.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ns = [&](const char* name) { return reporter.Nanoseconds(name); };
    std::printf("\n== Ratios\n");
    double tables = ns("GetVersionThroughTables"), direct = ns("GetVersionDirect");
    if (tables > 0 && direct > 0)
        std::printf("bridge overhead per call: %.1f ns (CallAsFunc %.1f ns, handler alone %.1f ns)\n",
                    tables - direct, tables, direct);
    for (const char* name : {"FindMethod/first_english", "FindMethod/last_english",
                             "FindMethod/first_russian", "FindMethod/last_russian"})
        if (ns(name) > 0) std::printf("%s: %.1f ns\n", name, ns(name));
    return 0;
}
