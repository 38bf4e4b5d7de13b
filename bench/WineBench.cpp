// Timing of the Windows build, for wine: a receipt through the host and the
// tables against two baselines in the same folder. One does what the profile
// functions would do for a receipt (read two keys, write one, flush the
// file), which is what the store replaced; the other is the floor of a
// durable store: the same bytes to a temporary file, flushed, moved over the
// state file. Rounds alternate them; each one's median is taken. The parts of
// a receipt, its lock, its read, its save and its record in the archive, are
// timed beside.
// Usage: vestrel_wine_bench [receipts per round]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

#include "Hosted.h"
#include "ReceiptParts.h"
#include "platform.h"
#include "unicode.h"

namespace {

constexpr int32_t kRegister = 1;
constexpr int kRounds = 25;

std::wstring Wide(const std::string& utf8) {
    std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

// What the store replaced: the profile functions, one key per call.
bool ProfileReceipt(const std::wstring& path) {
    wchar_t shift[2048], document[2048];
    GetPrivateProfileStringW(L"MAIN", L"CurrentSmena", L"", shift, 2048, path.c_str());
    GetPrivateProfileStringW(L"MAIN", L"CurrentCheck", L"", document, 2048, path.c_str());
    std::wstring next = std::to_wstring(_wtoi(document) % 9999 + 1);
    bool written = WritePrivateProfileStringW(L"MAIN", L"CurrentCheck", next.c_str(), path.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
    return written;
}

bool DurableReplace(const std::wstring& path, const std::string& bytes) {
    std::wstring temporary = path + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok && MoveFileExW(temporary.c_str(), path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

struct Measured {
    const char* name;
    std::function<bool()> once;
    std::vector<double> microseconds;  // per operation, one per round

    double Median() {
        std::sort(microseconds.begin(), microseconds.end());
        return microseconds[microseconds.size() / 2];
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int perRound = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    std::printf("State files under %s\n", UseBenchFolder().c_str());
    HostedObject hosted;
    if (!hosted.object.Created() || hosted.ProcessCheck(kRegister) < 0) {
        std::fprintf(stderr, "no receipt: %s\n", Library().Error().c_str());
        return 1;
    }
    std::string folder = StateFolder() + "\\";
    auto path = [&](const char* stem, const char* extension) {
        return folder + stem + std::to_string(kRegister) + extension;
    };
    std::u16string state = Utf8ToUtf16(path("Vestrel_", ".txt"));
    std::wstring profile = Wide(path("Profile_", ".txt"));
    std::wstring floor = Wide(path("Floor_", ".txt"));
    std::string bytes;
    PlatformReadFile(state, bytes);
    ReceiptParts parts(5);

    Measured measured[] = {
        {"ProcessCheck through the tables", [&] { return hosted.ProcessCheck(kRegister) > 0; }, {}},
        {"profile functions (2 reads, 1 write, flush)", [&] { return ProfileReceipt(profile); }, {}},
        {"floor (temporary file, flush, move)", [&] { return DurableReplace(floor, bytes); }, {}},
        {"  lock", [&] { return parts.Lock(); }, {}},
        {"  read", [&] { return parts.Read(); }, {}},
        {"  save", [&] { return parts.Save(); }, {}},
        {"  record", [&] { return parts.Record(); }, {}},
    };
    const int kinds = static_cast<int>(std::size(measured));
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kinds; ++k) {
            Measured& m = measured[(round + k) % kinds];
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < perRound; ++i)
                if (!m.once()) {
                    std::fprintf(stderr, "%s failed\n", m.name);
                    return 1;
                }
            std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            m.microseconds.push_back(took.count() / perRound);
        }
    }
    for (Measured& m : measured) std::printf("%-46s %9.1f us\n", m.name, m.Median());
    double receipt = measured[0].Median();
    std::printf("\n== Ratios (wine, %d-bit)\n", static_cast<int>(sizeof(void*) * 8));
    std::printf("ProcessCheck / profile functions: %.2f\n", receipt / measured[1].Median());
    std::printf("ProcessCheck / floor: %.2f (goal 1.1 or less)\n", receipt / measured[2].Median());
    std::printf("lock %.1f us, read %.1f us (goal under 20 us each)\n", measured[3].Median(),
                measured[4].Median());
    return 0;
}
