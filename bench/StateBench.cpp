// A receipt through the host and the tables against the floor of any durable
// store: the same bytes written to a temporary file, flushed and renamed over
// the state file, done directly. A rename is on the disk only once its folder
// is flushed too, so that is part of the floor; the floor without it is shown
// beside, and each part of a receipt alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Hosted.h"
#include "ReceiptParts.h"
#include "platform.h"

namespace {

constexpr int32_t kRegister = 1;

std::string StateFileOf(int32_t registerNumber) {
    return StateFolder() + "/Vestrel_" + std::to_string(registerNumber) + ".txt";
}

void ProcessCheckThroughTables(benchmark::State& state) {
    HostedObject hosted;
    if (!hosted.object.Created()) return state.SkipWithError(Library().Error().c_str());
    for (auto _ : state)
        if (hosted.ProcessCheck(kRegister) < 0) return state.SkipWithError("ProcessCheck failed");
}
BENCHMARK(ProcessCheckThroughTables);

// The same under every rule, on an open shift: the shift checked, the package
// read for findings and the shift's counters kept.
const std::u16string kPackage =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><CheckPackage>"
    u"<Parameters CashierName=\"Иванова А. П.\" OperationType=\"1\" TaxVariant=\"0\"/>"
    u"<Positions><FiscalString Name=\"Хлеб ржаной\" Quantity=\"2\" PriceWithDiscount=\"45.50\""
    u" AmountWithDiscount=\"91\" VATRate=\"none\"/><FiscalString Name=\"Молоко\" Quantity=\"1\""
    u" PriceWithDiscount=\"89\" AmountWithDiscount=\"89\" VATRate=\"10\"/></Positions>"
    u"<Payments Cash=\"100\" ElectronicPayment=\"80\"/></CheckPackage>";

void ProcessCheckEveryRule(benchmark::State& state) {
    constexpr int32_t kRuled = 2;
    HostedObject hosted;
    if (!hosted.object.Created()) return state.SkipWithError(Library().Error().c_str());
    std::ofstream(StateFileOf(kRuled), std::ios::binary)
        << "[MAIN]\r\nCurrentSmena=1\r\nCurrentCheck=0\r\nStatus=2\r\nShiftOpened="
        << PlatformLocalTime() << "\r\nShiftReceipts=0\r\nShiftDocuments=1\r\n[RULES]\r\n"
        << "ShiftOrder=1\r\nShiftLength=1\r\nReceiptCheck=1\r\nShiftCounters=1\r\n";
    for (auto _ : state)
        if (hosted.ProcessCheck(kRuled, kPackage) < 0)
            return state.SkipWithError("ProcessCheck refused under the rules");
}
BENCHMARK(ProcessCheckEveryRule);

// A receipt through TMyClass4: the package read, the shift's totals counted,
// the document signed and recorded with the register's data, and
// DocumentOutputParameters written.
void ProcessCheckTMyClass4(benchmark::State& state) {
    constexpr int32_t kFour = 3;
    HostedObject hosted(u"TMyClass4");
    if (!hosted.object.Created()) return state.SkipWithError(Library().Error().c_str());
    for (auto _ : state)
        if (hosted.RevisionProcessCheck(kFour, kPackage) < 0)
            return state.SkipWithError("ProcessCheck of TMyClass4 failed");
}
BENCHMARK(ProcessCheckTMyClass4);

// The same with the operator offline: each receipt joins the backlog, whose
// count and first document the state file keeps, however long it grows.
void ProcessCheckOffline(benchmark::State& state) {
    constexpr int32_t kOffline = 4;
    HostedObject hosted(u"TMyClass4");
    if (!hosted.object.Created()) return state.SkipWithError(Library().Error().c_str());
    std::ofstream(StateFileOf(kOffline), std::ios::binary)
        << "[OPERATOR]\r\nOnline=false\r\n";
    for (auto _ : state)
        if (hosted.RevisionProcessCheck(kOffline, kPackage) < 0)
            return state.SkipWithError("ProcessCheck of TMyClass4 offline failed");
}
BENCHMARK(ProcessCheckOffline);

// A marking code's check round through TMyClass4: RequestKM, one
// GetProcessingKMResult, ConfirmKM. A new session every few rounds, off the
// clock, keeps the session as long as a receipt's.
void MarkingCheckRound(benchmark::State& state) {
    constexpr int32_t kMarked = 5;
    HostedObject hosted(u"TMyClass4");
    if (!hosted.object.Created()) return state.SkipWithError(Library().Error().c_str());
    const std::u16string request =
        u"<RequestKM GUID=\"bench\" MarkingCode=\"MDEwNDYwMTIzNDU2Nzg5MDIxNWFiY0RFRh05M0FiQ2Q=\" "
        u"PlannedStatus=\"1\"/>";
    int64_t rounds = 0;
    for (auto _ : state) {
        if (rounds++ % 8 == 0) {
            state.PauseTiming();
            bool opened = hosted.Call(u"OpenSessionRegistrationKM", {HostInt(kMarked)});
            state.ResumeTiming();
            if (!opened) return state.SkipWithError("OpenSessionRegistrationKM failed");
        }
        if (!hosted.Call(u"RequestKM", {HostInt(kMarked), HostWideText(hosted.memory, request)}) ||
            !hosted.Call(u"GetProcessingKMResult", {HostInt(kMarked)}) ||
            !hosted.Call(u"ConfirmKM", {HostInt(kMarked), HostWideText(hosted.memory, u"bench"), HostInt(0)}))
            return state.SkipWithError("the check round failed");
    }
}
BENCHMARK(MarkingCheckRound);

bool Replace(const std::string& path, const std::string& bytes, bool syncFolder) {
    std::string temporary = path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (ok && syncFolder) {
        int folder = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY);
        ok = folder >= 0 && fsync(folder) == 0 && close(folder) == 0;
    }
    return ok;
}

void Floor(benchmark::State& state, bool syncFolder) {
    // The state file's bytes as a receipt leaves them, written beside it.
    HostedObject hosted;
    if (hosted.ProcessCheck(kRegister) < 0) return state.SkipWithError("ProcessCheck failed");
    std::ostringstream bytes;
    bytes << std::ifstream(StateFileOf(kRegister)).rdbuf();
    const std::string content = bytes.str();
    std::string path = StateFolder() + "/Floor_" + std::to_string(kRegister) + ".txt";
    for (auto _ : state)
        if (!Replace(path, content, syncFolder)) return state.SkipWithError("write refused");
}
BENCHMARK_CAPTURE(Floor, durable, true);
BENCHMARK_CAPTURE(Floor, folder_not_flushed, false);

void ReceiptPart(benchmark::State& state, bool (ReceiptParts::*part)()) {
    ReceiptParts parts(5);
    for (auto _ : state)
        if (!(parts.*part)()) return state.SkipWithError("the part failed");
}
BENCHMARK_CAPTURE(ReceiptPart, lock, &ReceiptParts::Lock);
BENCHMARK_CAPTURE(ReceiptPart, read, &ReceiptParts::Read);
BENCHMARK_CAPTURE(ReceiptPart, save, &ReceiptParts::Save);
BENCHMARK_CAPTURE(ReceiptPart, record, &ReceiptParts::Record);

}  // namespace
