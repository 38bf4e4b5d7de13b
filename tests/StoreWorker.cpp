// Makes receipts on one register, for the tests that run several processes:
//   store_worker APPDATA REGISTER COUNT [CLASS]
// It says "ready" once it has its driver object (of CLASS, TMyClass unless
// given) and starts when a file named "go" appears in APPDATA, so that several
// start together. Receipts and correction receipts take turns; each document
// number goes to the standard output on a line of its own as soon as the call
// has returned. A COUNT of 0 goes on until the process is killed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "HostValues.h"
#include "HostEnvironment.h"
#include "TestSession.h"
#include "unicode.h"

namespace {

// A 3.x or 4.x class: the same turns, the number read from the document's
// output, which its receipt's package must have a position for.
int RevisionReceipts(V8Object& object, HostMemory& memory, int32_t number, long count) {
    const v8long receipt = object.FindMethod(u"ProcessCheck");
    const v8long correction = object.FindMethod(u"ProcessCorrectionCheck");
    const bool fourParameters = object.GetNParams(correction) == 4;
    const std::u16string package =
        u"<CheckPackage><Parameters OperationType=\"1\"/><Positions><FiscalString Name=\"Tea\""
        u" Quantity=\"1\" PriceWithDiscount=\"10\" AmountWithDiscount=\"10\"/></Positions>"
        u"<Payments Cash=\"10\"/></CheckPackage>";
    for (long i = 0; count == 0 || i < count; ++i) {
        bool corrective = i % 2 == 1;
        int packageAt = corrective && !fourParameters ? 1 : 2;
        std::vector<V8Variant> params(static_cast<size_t>(packageAt) + 2, HostEmpty());
        params[0] = HostInt(number);
        params[static_cast<size_t>(packageAt)] = HostWideText(memory, package);
        V8Variant ret = HostEmpty();
        bool made = object.CallAsFunc(corrective ? correction : receipt, &ret, params.data(),
                                      static_cast<v8long>(params.size())) &&
                    V8TypeOf(ret) == VTYPE_BOOL && ret.bVal;
        std::string output = Utf16ToUtf8(WideOf(params[static_cast<size_t>(packageAt) + 1]));
        size_t at = output.find(" CheckNumber=\"");
        if (!made || at == std::string::npos) {
            std::fprintf(stderr, "receipt refused\n");
            return 4;
        }
        std::printf("%d\n", std::atoi(output.c_str() + at + 14));
        std::fflush(stdout);
        memory.Release(ret);
        for (V8Variant& p : params) memory.Release(p);
    }
    object.Done();
    object.Destroy();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: store_worker APPDATA REGISTER COUNT [CLASS]\n");
        return 2;
    }
    std::filesystem::path appData(Utf8ToUtf16(argv[1]));
    std::u16string folder = appData.u16string();
    SetAppData(&folder);
    int32_t number = std::atoi(argv[2]);
    long count = std::atol(argv[3]);

    V8Library library(DefaultLibraryPath());
    HostMemory memory;
    std::u16string className = argc == 5 ? Utf8ToUtf16(argv[4]) : u"TMyClass";
    V8Object object(library, className.c_str());
    if (!object.Created() || !object.Init(HostConnection()) ||
        !object.SetMemManager(memory.Manager())) {
        std::fprintf(stderr, "no driver object: %s\n", library.Error().c_str());
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!std::filesystem::exists(appData / "go"))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const v8long receipt = object.FindMethod(u"ProcessCheck");
    const v8long correction = object.FindMethod(u"ProcessCorrectionCheck");
    if (className != u"TMyClass") return RevisionReceipts(object, memory, number, count);
    for (long i = 0; count == 0 || i < count; ++i) {
        bool corrective = i % 2 == 1;
        std::vector<V8Variant> params(corrective ? 6 : 7, HostEmpty());
        params[0] = HostInt(number);
        V8Variant ret = HostEmpty();
        if (!object.CallAsFunc(corrective ? correction : receipt, &ret, params.data(),
                               static_cast<v8long>(params.size()))) {
            std::fprintf(stderr, "receipt refused\n");
            return 4;
        }
        std::printf("%d\n", static_cast<int>(params[corrective ? 2 : 3].lVal));
        std::fflush(stdout);
        memory.Release(ret);
        for (V8Variant& p : params) memory.Release(p);
    }
    object.Done();
    object.Destroy();
    return 0;
}
