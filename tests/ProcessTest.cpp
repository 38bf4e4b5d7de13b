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
#include "ArchiveSnapshot.h"
#include "ChildProcess.h"
#include "DocumentArchive.h"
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
                                          int32_t number, long receipts,
                                          const std::string& className = "TMyClass") {
    auto worker = std::make_unique<ChildProcess>(
        (folder / kWorker).string(),
        std::vector<std::string>{profile.AppData().string(), std::to_string(number),
                                 std::to_string(receipts), className});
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

// What each of eight workers together makes.
#if defined(_WIN32)
constexpr long kEachOfEight = 20;
#else
constexpr long kEachOfEight = 60;
#endif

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
// The workers take the classes given in turns, in pairs, so that both widths
// have each.
std::vector<int> NumbersOfWorkers(const TempProfile& profile, int32_t number, int count, long each,
                                  const std::vector<std::string>& classes = {"TMyClass"}) {
    std::optional<fs::path> other = OtherWidthFolder();
    std::vector<std::unique_ptr<ChildProcess>> workers;
    for (int i = 0; i < count; ++i) {
        const std::string& className = classes[static_cast<size_t>(i / 2) % classes.size()];
        workers.push_back(StartWorker(other && i % 2 == 1 ? *other : OwnFolder(), profile, number,
                                      each, className));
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
    constexpr long kEach = kEachOfEight;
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

// The 3.x and 4.x classes on one register, in processes of both widths: their
// numbers run on past what TMyClass would wrap at, each once, each recorded once.
TEST(SharedRegister, RevisionClassesHandEveryNumberOnce) {
    constexpr int kProcesses = 8;
    constexpr long kEach = kEachOfEight;
    constexpr int kStart = 9990;
    TempProfile profile;
    fs::create_directories(profile.StateFolder());
    WriteBytes(profile.StateFile(6), "[MAIN]\r\nCurrentCheck=" + std::to_string(kStart) + "\r\n");
    std::vector<int> numbers =
        NumbersOfWorkers(profile, 6, kProcesses, kEach, {"TMyClass3", "TMyClass4"});
    std::vector<int> expected(kProcesses * kEach);
    std::iota(expected.begin(), expected.end(), kStart + 1);
    EXPECT_EQ(numbers, expected);
    std::vector<int> archived;
    for (const std::string& line : ArchiveLines(profile.StateFolder() / "Vestrel_6.journal")) {
        size_t at = line.find("\"doc\":");
        EXPECT_NE(line.find("\"revision\":"), std::string::npos) << line;
        if (at != std::string::npos) archived.push_back(std::atoi(line.c_str() + at + 6));
    }
    std::sort(archived.begin(), archived.end());
    EXPECT_EQ(archived, expected) << "one record per number";
#if defined(_WIN32)
    if (!OtherWidthFolder()) GTEST_SKIP() << "only processes of this width took part";
#endif
}

// A receipt of this process's object on the register: its number, or -1.
int32_t ReceiptOf(TestSession& s, int32_t number) {
    std::vector<V8Variant> params(7, HostEmpty());
    params[0] = HostInt(number);
    CallResult call = s.Call(u"ProcessCheck", params);
    return call.ok && V8TypeOf(call.params[3]) == VTYPE_I4 ? call.params[3].lVal : -1;
}

// One object's calls with other writers between them: another process's
// receipts, whose state file has the very size this object's had, and a hand
// edit in place of the same size at once after a call. The object numbers on
// from what the file says, never from what it last saw.
TEST(SharedRegister, AnObjectSeesWhatOthersWroteBetweenItsCalls) {
    constexpr int32_t kRegister = 9;
    TempProfile profile;
    TestSession s;
    auto receipt = [&] { return ReceiptOf(s, kRegister); };
    ASSERT_EQ(receipt(), 1);
    auto worker = StartWorker(OwnFolder(), profile, kRegister, 2);
    Go(profile);
    std::string line;
    while (worker->ReadLine(line)) {}
    ASSERT_EQ(worker->Wait(), 0);
    EXPECT_EQ(receipt(), 4);
    WriteBytes(profile.StateFile(kRegister), "[MAIN]\r\nCurrentCheck=7\r\n");
    EXPECT_EQ(receipt(), 8);
    EXPECT_EQ(ArchivedNumbers(profile, kRegister, 0), (std::vector<int>{1, 2, 3, 4, 8}));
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


// A full archive about to be trimmed: an older part of documents 1 to kOlder,
// and a journal of documents on to the last, which the next record's trim
// moves into the older part. Each record is some 4 KB, so that the numbers stay
// below the counter's wrap.
struct FullArchive {
    static constexpr int kOlder = 400;
    int last = 0;
    fs::path journal, older;

    FullArchive(const TempProfile& profile, int32_t number) {
        fs::create_directories(profile.StateFolder());
        journal = profile.StateFolder() / ("Vestrel_" + std::to_string(number) + ".journal");
        older = journal.string() + ".1";
        auto record = [&](int document, size_t length) {
            std::string line = "{\"kind\":\"receipt\",\"register\":" + std::to_string(number) +
                               ",\"time\":\"2026-12-21T10:00:00\",\"shift\":2,\"doc\":" +
                               std::to_string(document) + ",\"fiscalSign\":\"00010101\",\"input\":{\"pad\":\"";
            return line + std::string(length - line.size() - 4, 'x') + "\"}}\n";
        };
        std::string bytes;
        while (++last <= kOlder) bytes += record(last, 4000);
        WriteBytes(older, bytes);
        bytes.clear();
        constexpr size_t kHalf = kArchiveBound / 2;
        for (; bytes.size() + 8000 < kHalf; ++last) bytes += record(last, 4000);
        bytes += record(last, kHalf - 20 - bytes.size());
        WriteBytes(journal, bytes);
        WriteBytes(profile.StateFile(number), "[MAIN]\r\nCurrentSmena=2\r\nCurrentCheck=" +
                                                  std::to_string(last) + "\r\nStatus=2\r\n");
    }
};

// The document numbers of an archive's lines as its readers see them; each
// line must be a whole record.
std::vector<int> ReadNumbers(const fs::path& journal) {
    std::vector<int> numbers;
    ArchiveReading reading = ReadArchiveLines(journal.u16string(), [&](std::string_view line) {
        size_t at = line.find("\"doc\":");
        bool whole = line.starts_with("{\"kind\":\"") && line.ends_with("}}") && at != line.npos;
        if (!whole) ADD_FAILURE() << "not a whole record: " << line.substr(0, 80);
        numbers.push_back(whole ? std::atoi(std::string(line.substr(at + 6, 8)).c_str()) : -1);
    });
    EXPECT_EQ(reading.status, ArchiveReading::Status::Done) << reading.reason;
    return numbers;
}

// What a trim may leave of the full archive: every record, or those of the
// journal it moved, in order and each once; then those made since.
void ExpectWholeOrNewestHalf(const std::vector<int>& numbers, int last, const std::vector<int>& since) {
    ASSERT_FALSE(numbers.empty());
    int first = numbers.front() == 1 ? 1 : FullArchive::kOlder + 1;
    std::vector<int> expected(static_cast<size_t>(last - first + 1));
    std::iota(expected.begin(), expected.end(), first);
    expected.insert(expected.end(), since.begin(), since.end());
    EXPECT_EQ(numbers, expected) << "first " << numbers.front() << ", last " << numbers.back();
}

// The numbers a register's state file has handed out.
int HandedOut(const TempProfile& profile, int32_t number) {
    std::string bytes = ReadBytes(profile.StateFile(number)).value_or("");
    size_t at = bytes.find("CurrentCheck=");
    return at == std::string::npos ? -1 : std::atoi(bytes.c_str() + at + 13);
}

#if defined(_WIN32)
constexpr int kTrimKills = 12;
#else
constexpr int kTrimKills = 24;
#endif

TEST(KilledTrim, LeavesTheNewestHalfAtLeastAndTheNextCallRecordsOn) {
    // How long a receipt takes to its trim's end, to kill the next ones within it.
    std::chrono::microseconds trim{};
    {
        TempProfile profile;
        FullArchive archive(profile, 7);
        auto worker = StartWorker(OwnFolder(), profile, 7, 1);
        auto start = std::chrono::steady_clock::now();
        Go(profile);
        while (fs::file_size(archive.journal) > 1000) std::this_thread::yield();
        trim = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(worker->Wait(), 0);
        std::vector<int> numbers = ReadNumbers(archive.journal);
        ExpectWholeOrNewestHalf(numbers, archive.last, {archive.last + 1});
        EXPECT_EQ(numbers.front(), FullArchive::kOlder + 1) << "trimmed";
    }
    std::mt19937 random(7);
    for (int run = 0; run < kTrimKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TempProfile profile;
        FullArchive archive(profile, 7);
        auto worker = StartWorker(OwnFolder(), profile, 7, 1);
        Go(profile);
        // Spread over the receipt, and somewhat past the trim's end.
        std::this_thread::sleep_for(trim * (5 * run + static_cast<int>(random() % 5)) / (4 * kTrimKills));
        worker->Kill();
        std::string line;
        bool received = worker->ReadLine(line);
        worker->Wait();
        // Its number may be handed out, and recorded, or not, as it died.
        int stored = HandedOut(profile, 7);
        ASSERT_TRUE(stored == archive.last || stored == archive.last + 1);
        std::vector<int> numbers = ReadNumbers(archive.journal);
        std::vector<int> since;
        if (received || (!numbers.empty() && numbers.back() == archive.last + 1)) since.push_back(archive.last + 1);
        ExpectWholeOrNewestHalf(numbers, archive.last, since);

        auto next = StartWorker(OwnFolder(), profile, 7, 1);
        Go(profile);
        ASSERT_TRUE(next->ReadLine(line));
        EXPECT_EQ(std::stoi(line), stored + 1);
        EXPECT_EQ(next->Wait(), 0);
        since.push_back(stored + 1);
        ExpectWholeOrNewestHalf(ReadNumbers(archive.journal), archive.last, since);
    }
}

// An object whose register another process trims between two of its calls
// records on after that process's records: its lock file is the journal the
// trim cut, not a copy of it.
TEST(TrimmingWriter, AnObjectRecordsOnAfterAnotherProcessTrimmed) {
    constexpr int32_t kRegister = 10;
    TempProfile profile;
    TestSession s;
    auto receipt = [&] { return ReceiptOf(s, kRegister); };
    ASSERT_EQ(receipt(), 1);
    // Written over the files in place, as the object left them.
    FullArchive archive(profile, kRegister);
    auto worker = StartWorker(OwnFolder(), profile, kRegister, 1);
    Go(profile);
    std::string line;
    ASSERT_TRUE(worker->ReadLine(line));
    EXPECT_EQ(std::stoi(line), archive.last + 1);
    ASSERT_EQ(worker->Wait(), 0);
    ASSERT_LT(fs::file_size(archive.journal), 1000u) << "trimmed";
    EXPECT_EQ(receipt(), archive.last + 2);
    ExpectWholeOrNewestHalf(ReadNumbers(archive.journal), archive.last,
                            {archive.last + 1, archive.last + 2});
}

TEST(TrimmingWriter, ReadersSeeAllOrTheNewestHalf) {
    int reads = 0;
    for (int round = 0; round < 6; ++round) {
        TempProfile profile;
        FullArchive archive(profile, 8);
        auto worker = StartWorker(OwnFolder(), profile, 8, 3);
        Go(profile);
        std::string line;
        int made = 0;
        std::thread counter([&] {
            while (worker->ReadLine(line)) ++made;
        });
        // Readers from before the trim to after it; each sees one moment.
        for (int i = 0; i < 4 + round; ++i, ++reads) {
            std::vector<int> numbers = ReadNumbers(archive.journal);
            ASSERT_FALSE(numbers.empty());
            std::vector<int> since;
            for (int made = archive.last + 1; made <= numbers.back(); ++made) since.push_back(made);
            ExpectWholeOrNewestHalf(numbers, archive.last, since);
        }
        counter.join();
        EXPECT_EQ(worker->Wait(), 0);
        EXPECT_EQ(made, 3);
        int last = archive.last;
        ExpectWholeOrNewestHalf(ReadNumbers(archive.journal), last, {last + 1, last + 2, last + 3});
    }
    EXPECT_GT(reads, 0);
}

}  // namespace
