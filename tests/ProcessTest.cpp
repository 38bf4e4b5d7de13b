// Several processes on one register, and processes killed in the middle of a
// receipt: no document number is handed out twice, none is lost, the state
// file is whole whenever a process stops, and the archive holds a record for
// every number handed out and for no other, in order.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "ArchiveLines.h"
#include "ChildProcess.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "unicode.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
const char kWorker[] = "store_worker.exe";
#else
const char kWorker[] = "store_worker";
#endif

fs::path OwnFolder() { return fs::path(Utf8ToUtf16(ProgramDirectory())); }

// The build of the other width beside this one, where the presets put it,
// when it has been built.
std::optional<fs::path> OtherWidthFolder() {
#if defined(VESTREL_OTHER_WIDTH_BIN)
    fs::path folder = (OwnFolder() / VESTREL_OTHER_WIDTH_BIN).lexically_normal();
    if (fs::is_regular_file(folder / kWorker) && fs::is_regular_file(folder / VESTREL_OTHER_WIDTH_LIBRARY))
        return folder;
#endif
    return std::nullopt;
}

std::unique_ptr<ChildProcess> StartWorker(const fs::path& folder, const TempProfile& profile,
                                          int32_t number, long receipts) {
    auto worker = std::make_unique<ChildProcess>(
        (folder / kWorker).string(),
        std::vector<std::string>{profile.AppData().string(), std::to_string(number),
                                 std::to_string(receipts)});
    std::string line;
    EXPECT_TRUE(worker->ReadLine(line) && line == "ready") << (folder / kWorker).string();
    return worker;
}

void Go(const TempProfile& profile) { WriteBytes(profile.AppData() / "go", ""); }

// The document numbers in the register's archive, in the order of its lines,
// each whole line the record of a worker's receipt or correction in the
// shift given. Only the last line may be unfinished, by a process killed as
// it wrote it.
std::vector<int> ArchivedNumbers(const TempProfile& profile, int32_t number, int32_t shift) {
    std::vector<int> numbers;
    for (const std::string& line :
         ArchiveLines(profile.StateFolder() / ("Vestrel_" + std::to_string(number) + ".journal"))) {
        size_t at = line.find("\"doc\":");
        int document = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
        std::string head = "\"register\":" + std::to_string(number) + ",\"time\":\"T\",\"shift\":" +
                           std::to_string(shift) + ",\"doc\":" + std::to_string(document) +
                           ",\"fiscalSign\":\"00010101\",\"input\":{";
        if (line == "{\"kind\":\"receipt\"," + head + "\"Electronically\":null,\"CheckPackage\":null}}" ||
            line == "{\"kind\":\"correction\"," + head + "\"CheckCorrectionPackage\":null}}")
            numbers.push_back(document);
        else
            ADD_FAILURE() << "not a worker's record: " << line;
    }
    return numbers;
}

#if defined(_WIN32)
constexpr int kWorkers = 4;
constexpr long kReceipts = 60;
constexpr int kKills = 20;
#else
constexpr int kWorkers = 6;
constexpr long kReceipts = 150;
constexpr int kKills = 40;
#endif

// The numbers that so many workers, started together, were handed out, in
// order; on Windows half of the workers of the other width, when it is there.
std::vector<int> NumbersOfWorkers(const TempProfile& profile, int32_t number, int count, long each) {
    std::optional<fs::path> other = OtherWidthFolder();
    std::vector<std::unique_ptr<ChildProcess>> workers;
    for (int i = 0; i < count; ++i) {
        workers.push_back(StartWorker(other && i % 2 == 1 ? *other : OwnFolder(), profile, number, each));
        if (!workers.back()->Started()) {
            ADD_FAILURE() << "worker " << i << " did not start";
            return {};
        }
    }
    Go(profile);
    std::vector<int> numbers;
    for (auto& worker : workers) {
        std::string line;
        while (worker->ReadLine(line)) numbers.push_back(std::stoi(line));
        EXPECT_EQ(worker->Wait(), 0);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

TEST(SharedRegister, EveryNumberOnceAcrossProcesses) {
    TempProfile profile;
    std::vector<int> numbers = NumbersOfWorkers(profile, 3, kWorkers, kReceipts);
    std::vector<int> expected(kWorkers * kReceipts);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(ArchivedNumbers(profile, 3, 0), expected) << "one record per number, in order";
    EXPECT_EQ(ReadBytes(profile.StateFile(3)),
              "[MAIN]\r\nCurrentCheck=" + std::to_string(kWorkers * kReceipts) + "\r\n");
#if defined(_WIN32)
    if (!OtherWidthFolder())
        GTEST_SKIP() << "only processes of this width took part: build the other Windows "
                        "flavour too for 32-bit and 64-bit processes together";
#endif
}

// With the shift's rules on, every receipt checks the shift and counts itself
// under the same lock that numbers it.
TEST(SharedRegister, ShiftCountersEqualWhatWasHandedOut) {
    constexpr int kProcesses = 8;
#if defined(_WIN32)
    constexpr long kEach = 20;
#else
    constexpr long kEach = 60;
#endif
    TempProfile profile;
    fs::create_directories(profile.StateFolder());
    const std::string rules = "[RULES]\r\nShiftOrder=1\r\nShiftCounters=1\r\n";
    WriteBytes(profile.StateFile(4), "[MAIN]\r\nCurrentSmena=1\r\nCurrentCheck=1\r\nStatus=2\r\n"
                                     "ShiftReceipts=0\r\nShiftDocuments=1\r\n" + rules);
    std::vector<int> numbers = NumbersOfWorkers(profile, 4, kProcesses, kEach);
    const int total = kProcesses * static_cast<int>(kEach);
    std::vector<int> expected(total);
    std::iota(expected.begin(), expected.end(), 2);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(ArchivedNumbers(profile, 4, 1), expected);
    EXPECT_EQ(ReadBytes(profile.StateFile(4)),
              "[MAIN]\r\nCurrentSmena=1\r\nCurrentCheck=" + std::to_string(total + 1) +
                  "\r\nStatus=2\r\nShiftReceipts=" + std::to_string(total) +
                  "\r\nShiftDocuments=" + std::to_string(total + 1) + "\r\n" + rules);
#if defined(_WIN32)
    if (!OtherWidthFolder()) GTEST_SKIP() << "only processes of this width took part";
#endif
}

TEST(KilledWorker, LeavesAWholeFileAndNoNumberGoesBack) {
    TempProfile profile;
    auto state = [](int32_t document) {
        return "; register 6\r\n[MAIN]\r\nCurrentSmena=2\r\nCurrentCheck=" +
               std::to_string(document) + "\r\nStatus=2\r\n\r\n[Other]\r\nKey=value\r\n";
    };
    fs::create_directories(profile.StateFolder());
    WriteBytes(profile.StateFile(6), state(0));
    Go(profile);

    std::mt19937 random(6);
    int32_t stored = 0;
    std::set<int> received;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto worker = StartWorker(OwnFolder(), profile, 6, 0);
        std::string line;
        ASSERT_TRUE(worker->ReadLine(line));
        EXPECT_EQ(std::stoi(line), stored + 1) << "numbers go on from the file";
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        worker->Kill();
        // The last number the host received; the store may have written one more.
        int32_t last = std::stoi(line);
        received.insert(last);
        while (worker->ReadLine(line)) received.insert(last = std::stoi(line));
        worker->Wait();

        std::optional<std::string> bytes = ReadBytes(profile.StateFile(6));
        ASSERT_TRUE(bytes == state(last) || bytes == state(last + 1))
            << "last received " << last << ", file \"" << Shown(bytes.value_or("(none)")) << "\"";
        stored = bytes == state(last) ? last : last + 1;

        // Every number a host received is there, before no later one, and
        // none that the state file has not stored.
        std::vector<int> archived = ArchivedNumbers(profile, 6, 2);
        EXPECT_TRUE(std::is_sorted(archived.begin(), archived.end()) &&
                    std::adjacent_find(archived.begin(), archived.end()) == archived.end());
        EXPECT_TRUE(std::includes(archived.begin(), archived.end(), received.begin(), received.end()));
        EXPECT_TRUE(archived.empty() || archived.back() <= stored);
    }
}

}  // namespace
