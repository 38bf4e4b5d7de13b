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

// A receipt of TMyClass, or a correction: its document number, -1 when refused.
int MadeByTMyClass(V8Object& object, HostMemory& memory, int32_t number, bool corrective) {
    std::vector<V8Variant> params(corrective ? 6 : 7, HostEmpty());
    params[0] = HostInt(number);
    V8Variant ret = HostEmpty();
    v8long method = object.FindMethod(corrective ? u"ProcessCorrectionCheck" : u"ProcessCheck");
    bool made = object.CallAsFunc(method, &ret, params.data(), static_cast<v8long>(params.size()));
    int document = made ? static_cast<int>(params[corrective ? 2 : 3].lVal) : -1;
    memory.Release(ret);
    for (V8Variant& p : params) memory.Release(p);
    return document;
}

// The same through a 3.x or 4.x class: the number read from the document's
// output, and a package with a position, which it must have.
int MadeByRevision(V8Object& object, HostMemory& memory, int32_t number, bool corrective) {
    v8long method = object.FindMethod(corrective ? u"ProcessCorrectionCheck" : u"ProcessCheck");
    // TMyClass3's correction takes no Electronically.
    size_t packageAt = object.GetNParams(method) == 3 ? 1 : 2;
    std::vector<V8Variant> params(packageAt + 2, HostEmpty());
    params[0] = HostInt(number);
    params[packageAt] = HostWideText(
        memory, u"<CheckPackage><Parameters OperationType=\"1\"/><Positions><FiscalString"
                u" Name=\"Tea\" Quantity=\"1\" PriceWithDiscount=\"10\" AmountWithDiscount=\"10\"/>"
                u"</Positions><Payments Cash=\"10\"/></CheckPackage>");
    V8Variant ret = HostEmpty();
    bool made = object.CallAsFunc(method, &ret, params.data(), static_cast<v8long>(params.size())) &&
                V8TypeOf(ret) == VTYPE_BOOL && ret.bVal;
    std::string output = Utf16ToUtf8(WideOf(params[packageAt + 1]));
    size_t at = output.find(" CheckNumber=\"");
    int document = made && at != std::string::npos ? std::atoi(output.c_str() + at + 14) : -1;
    memory.Release(ret);
    for (V8Variant& p : params) memory.Release(p);
    return document;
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

    auto make = className == u"TMyClass" ? MadeByTMyClass : MadeByRevision;
    for (long i = 0; count == 0 || i < count; ++i) {
        int document = make(object, memory, number, i % 2 == 1);
        if (document < 0) {
            std::fprintf(stderr, "receipt refused\n");
            return 4;
        }
        std::printf("%d\n", document);
        std::fflush(stdout);
    }
    object.Done();
    object.Destroy();
    return 0;
}
