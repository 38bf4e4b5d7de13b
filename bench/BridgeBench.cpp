// What the bridge costs per call: method look-up by either name, and a call
// through the host and the tables against calling the handler directly.
#include <benchmark/benchmark.h>

#include "Hosted.h"
#include "Vestrel.h"

namespace {

// The look-up walks the method list in order, so a name's place in the list sets its cost. An
// object that was not created ends the benchmark with the library's error.
void FindMethod(benchmark::State& state, const char16_t* name) {
    HostedObject hosted;
    if (!hosted.object.Created()) return state.SkipWithError(Library().Error().c_str());
    for (auto _ : state) benchmark::DoNotOptimize(hosted.object.FindMethod(name));
}
BENCHMARK_CAPTURE(FindMethod, first_english, u"GetVersion");
BENCHMARK_CAPTURE(FindMethod, last_english, u"GetLineLength");
BENCHMARK_CAPTURE(FindMethod, first_russian, u"ПолучитьНомерВерсии");
BENCHMARK_CAPTURE(FindMethod, last_russian, u"ПолучитьШиринуСтроки");

void GetVersionThroughTables(benchmark::State& state) {
    HostedObject hosted;
    if (!hosted.object.Created()) return state.SkipWithError(Library().Error().c_str());
    // Looked up once, outside the loop, so that only the call is timed.
    v8long method = hosted.object.FindMethod(u"GetVersion");
    for (auto _ : state) {
        V8Variant ret{};
        benchmark::DoNotOptimize(hosted.object.CallAsFunc(method, &ret, nullptr, 0));
        // Released inside the timed loop, as in GetVersionDirect, so the cost cancels out when the
        // two are subtracted.
        hosted.memory.Release(ret);
    }
}
BENCHMARK(GetVersionThroughTables);

void GetVersionDirect(benchmark::State& state) {
    HostMemory memory;
    TMyClass object;
    // Set by hand, because no SetMemManager operation runs on this plain object.
    object.V8MM = memory.Manager();
    for (auto _ : state) {
        V8Variant ret{};
        benchmark::DoNotOptimize(object.GetVersion(&ret, nullptr, 0));
        memory.Release(ret);
    }
}
BENCHMARK(GetVersionDirect);

}  // namespace
